"""A started pomu-server for the tests: its log in a file, its address read
from its first line, and a client that checks every reply against
server/openapi.yaml."""

import http.client
import json
import os
import signal
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OPENAPI = os.path.join(HERE, "..", "..", "server", "openapi.yaml")


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)

    def header(self, name):
        return self.headers.get(name.lower(), "")


class Server:
    def __init__(self, binary, database, extra=(), openapi=None, prefix=()):
        self.binary = binary
        self.database = database
        self.openapi = openapi
        self.log_path = tempfile.mktemp(prefix="pomu-server-", suffix=".log")
        self.log = open(self.log_path, "wb")
        argv = list(prefix) + [binary, "serve", "--database", database, "--listen", "127.0.0.1:0"] + list(extra)
        self.process = subprocess.Popen(argv, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        self.port = None
        while self.port is None:
            if self.process.poll() is not None:
                raise RuntimeError("pomu-server ended at start:\n" + self.log_text())
            if time.monotonic() > deadline:
                raise RuntimeError("pomu-server did not start:\n" + self.log_text())
            for line in self.log_text().splitlines():
                if '"listening"' in line:
                    self.port = int(json.loads(line)["message"].rsplit(":", 1)[1].rstrip("/"))
            time.sleep(0.02)
        self.base = f"http://127.0.0.1:{self.port}/"

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def request(self, method, path, body=None, token=None, headers=None, check=True, timeout=60):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        sent = dict(headers or {})
        if token:
            sent["Authorization"] = "Bearer " + token
        if body is not None and not isinstance(body, (bytes, str)):
            body = json.dumps(body)
            sent.setdefault("Content-Type", "application/json")
        conn.request(method, path, body=body, headers=sent)
        response = conn.getresponse()
        reply = Reply(response.status, {k.lower(): v for k, v in response.getheaders()}, response.read())
        conn.close()
        if check and self.openapi is not None and method != "HEAD" and not path.startswith("/site"):
            self.openapi.check(method, path, reply.status, reply.header("content-type"), reply.body)
        return reply

    def run_verb(self, *args):
        return subprocess.run([self.binary, *args, "--database", self.database], capture_output=True, text=True)

    def stop(self):
        """Stops the server with SIGTERM; it must end cleanly (status 0, no sanitizer report)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        text = self.log_text()
        if self.process.returncode != 0 or "Sanitizer" in text:
            raise AssertionError(f"pomu-server ended with {self.process.returncode}:\n" + text[-4000:])

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.log.close()
