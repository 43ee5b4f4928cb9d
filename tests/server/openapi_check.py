"""Replies checked against server/openapi.yaml: the operation is found by
method and path template, the reply's status must be one the operation lists
(or its default), and a JSON body must fit the schema. The schema checker
knows the keywords the file uses and refuses any other, so nothing in the
file goes unchecked."""

import json
import re

import yaml

_KNOWN = {"type", "properties", "required", "items", "enum", "$ref", "allOf", "oneOf", "minimum", "maximum",
          "exclusiveMaximum", "pattern", "maxLength", "description"}


class OpenApi:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.doc = yaml.safe_load(f)
        self.paths = []
        for template, item in self.doc["paths"].items():
            pattern = "^" + re.sub(r"\\\{[^}]+\\\}", "[^/]+", re.escape(template)) + "$"
            self.paths.append((re.compile(pattern), template, item))

    def resolve(self, schema):
        while "$ref" in schema:
            node = self.doc
            for part in schema["$ref"].lstrip("#/").split("/"):
                node = node[part]
            schema = node
        return schema

    def check(self, method, path, status, content_type, body):
        """Raises AssertionError when the reply does not fit the description."""
        path = path.split("?")[0]
        for pattern, template, item in self.paths:
            if pattern.match(path):
                break
        else:
            raise AssertionError(f"{method} {path}: no path of openapi.yaml")
        operation = item.get(method.lower())
        if operation is None:
            if status == 405:
                return
            raise AssertionError(f"{method} {template}: not in openapi.yaml")
        responses = operation["responses"]
        response = responses.get(str(status)) or responses.get("default")
        if response is None:
            raise AssertionError(f"{method} {template}: status {status} is not described")
        response = self.resolve(response)
        content = response.get("content")
        if not content:
            return
        media = (content_type or "").split(";")[0].strip()
        if media not in content:
            raise AssertionError(f"{method} {template} {status}: content type {media!r} is not described")
        if media == "application/json":
            value = json.loads(body) if isinstance(body, (str, bytes)) else body
            self.validate(content[media]["schema"], value, f"{method} {template} {status}")

    def validate(self, schema, value, where):
        schema = self.resolve(schema)
        unknown = set(schema) - _KNOWN
        if unknown:
            raise AssertionError(f"the checker does not know {sorted(unknown)} (at {where})")
        if "allOf" in schema:
            for part in schema["allOf"]:
                self.validate(part, value, where)
        if "oneOf" in schema:
            fits = 0
            for part in schema["oneOf"]:
                try:
                    self.validate(part, value, where)
                    fits += 1
                except AssertionError:
                    pass
            if fits != 1:
                raise AssertionError(f"{where}: {value!r} fits {fits} of oneOf")
        if "type" in schema:
            types = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
            if not any(_is(value, t) for t in types):
                raise AssertionError(f"{where}: {value!r} is not {types}")
        if "enum" in schema and value not in schema["enum"]:
            raise AssertionError(f"{where}: {value!r} not in {schema['enum']}")
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            if "minimum" in schema and value < schema["minimum"]:
                raise AssertionError(f"{where}: {value} < {schema['minimum']}")
            if "maximum" in schema and value > schema["maximum"]:
                raise AssertionError(f"{where}: {value} > {schema['maximum']}")
            if "exclusiveMaximum" in schema and value >= schema["exclusiveMaximum"]:
                raise AssertionError(f"{where}: {value} >= {schema['exclusiveMaximum']}")
        if isinstance(value, str):
            if "pattern" in schema and not re.search(schema["pattern"], value):
                raise AssertionError(f"{where}: {value!r} does not match {schema['pattern']}")
            if "maxLength" in schema and len(value) > schema["maxLength"]:
                raise AssertionError(f"{where}: longer than {schema['maxLength']}")
        if isinstance(value, dict):
            for name in schema.get("required", []):
                if name not in value:
                    raise AssertionError(f"{where}: {name!r} missing in {value!r}")
            for name, sub in schema.get("properties", {}).items():
                if name in value:
                    self.validate(sub, value[name], f"{where}.{name}")
        if isinstance(value, list) and "items" in schema:
            for i, element in enumerate(value):
                self.validate(schema["items"], element, f"{where}[{i}]")


def _is(value, kind):
    return {
        "object": isinstance(value, dict),
        "array": isinstance(value, list),
        "string": isinstance(value, str),
        "integer": isinstance(value, int) and not isinstance(value, bool),
        "number": isinstance(value, (int, float)) and not isinstance(value, bool),
        "boolean": isinstance(value, bool),
        "null": value is None,
    }[kind]
