#!/usr/bin/python3
"""Writes the page's service worker with the list of files it keeps offline.

    make_service_worker.py --page build/web --template packaging/web/service-worker.js.in

Lists the page's own files in the page folder (index.html and the other
top-level page files: .html, .js, .wasm, .data, .css, .webmanifest, .png,
.ico, settings.json; everything under icons/ and server/), and writes
service-worker.js beside them. The editor's proof program (pomu-prove.*) is
listed apart: the worker keeps it when it is first fetched, not on the first
visit, so players never download it. The version is a hash of all these
files' names and bytes, so every build that changes a file gets a new cache,
and an unchanged build writes the same worker (the browser then keeps its
cache).
"""

import argparse
import hashlib
import json
import os

TOP_LEVEL = (".html", ".js", ".wasm", ".data", ".css", ".webmanifest", ".png", ".ico")
FOLDERS = ("icons", "server")
WORKER = "service-worker.js"
# Kept when first fetched (the editor's Prove), not on the first visit.
ON_DEMAND_PREFIX = "pomu-prove."


def page_files(page):
    files = []
    for name in sorted(os.listdir(page)):
        path = os.path.join(page, name)
        if os.path.isfile(path) and name != WORKER and (name.endswith(TOP_LEVEL) or name == "settings.json"):
            files.append(name)
    for folder in FOLDERS:
        for root, dirs, names in os.walk(os.path.join(page, folder)):
            dirs.sort()
            for name in sorted(names):
                files.append(os.path.relpath(os.path.join(root, name), page).replace(os.sep, "/"))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True, help="the page folder")
    parser.add_argument("--template", required=True, help="service-worker.js.in")
    args = parser.parse_args()

    files = page_files(args.page)
    on_demand = [name for name in files if name.startswith(ON_DEMAND_PREFIX)]
    if "index.html" not in files:
        print(f"make_service_worker: no index.html in {args.page} yet; no service worker written")
        return
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(args.page, name), "rb") as f:
            digest.update(f.read())
    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    first_visit = [name for name in files if name not in on_demand]
    text = (text.replace("@VERSION@", digest.hexdigest()[:16])
            .replace("@FILES@", json.dumps(first_visit, indent=2))
            .replace("@ON_DEMAND@", json.dumps(on_demand, indent=2)))
    target = os.path.join(args.page, WORKER)
    old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
    if old != text:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
    print(f"make_service_worker: {len(first_visit)} files, {len(on_demand)} on demand, version {digest.hexdigest()[:16]}")


if __name__ == "__main__":
    main()
