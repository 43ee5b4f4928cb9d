"""pomu-server under faults, each bounded in requests and time: killed with
SIGKILL during a stream of uploads, PostgreSQL stopped under load, SQLite on
a full disk, 10 000 idle connections, and two instances behind haproxy on
one PostgreSQL. POMU_DATABASE=sqlite|postgresql picks the database; the
cases that need the other one are left to its run."""

import http.client
import json
import os
import resource
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from openapi_check import OpenApi  # noqa: E402
from server_process import OPENAPI, Server  # noqa: E402

SERVER = os.environ["POMU_SERVER"]
KIND = os.environ.get("POMU_DATABASE", "sqlite")
HAPROXY = "/usr/sbin/haproxy"
api = OpenApi(OPENAPI)
state = {}


def one_ball(px, py, my):
    return json.dumps({"balls": [{"px": str(px), "py": str(py), "mx": "0", "my": str(my)}]})


def stages():
    """Documents with the drop that clears each: one ball per cell and speed."""
    for my in range(11):
        for py in range(9):
            for px in range(1, 10):
                yield one_ball(px, py, my), {"size": 2, "x": px * 64, "at": 0.1}


def setUpModule():
    state["work"] = tempfile.mkdtemp(prefix="pomu-faults-")
    if KIND == "postgresql":
        from postgres_cluster import PostgresCluster
        state["cluster"] = PostgresCluster()


def tearDownModule():
    if "cluster" in state:
        state["cluster"].close()


def fresh_database(name):
    """A database of its own for one test (a new one on the shared cluster)."""
    if KIND == "postgresql":
        state["cluster"].psql(f"CREATE DATABASE {name}")
        return state["cluster"].url.rsplit("/", 1)[0] + "/" + name
    return "sqlite:" + os.path.join(state["work"], name + ".db")


def integrity(database):
    """SQLite's own check of the file of `database`."""
    db = sqlite3.connect(database[len("sqlite:"):])
    try:
        return db.execute("PRAGMA integrity_check").fetchone()[0]
    finally:
        db.close()


def player_token(server):
    return server.request("POST", "/v1/players", {}).json()["token"]


class KillDuringUploads(unittest.TestCase):
    def test_no_answered_stage_is_lost_and_no_half_stage_is_left(self):
        database = fresh_database("killed")
        server = Server(SERVER, database, ["--token-rate", "0", "--address-rate", "0"], openapi=api)
        token = player_token(server)
        answered, stop = {}, threading.Event()
        documents = stages()

        def upload_stream():
            while not stop.is_set():
                document, proof = next(documents)
                try:
                    reply = server.request("POST", "/v1/stages", {"document": document, "proof": proof}, token=token,
                                           check=False, timeout=10)
                except OSError:
                    return  # the server is gone
                if reply.status == 201:
                    answered[reply.json()["id"]] = document

        uploader = threading.Thread(target=upload_stream)
        uploader.start()
        deadline = time.monotonic() + 60
        while len(answered) < 12 and time.monotonic() < deadline:
            time.sleep(0.005)
        server.kill()
        stop.set()
        uploader.join()
        self.assertGreaterEqual(len(answered), 12)

        again = Server(SERVER, database, openapi=api)
        try:
            for stage_id, document in answered.items():
                reply = again.request("GET", f"/v1/stages/{stage_id}")
                self.assertEqual(reply.status, 200, stage_id)
                self.assertEqual(json.loads(reply.json()["document"]), json.loads(document))
            listed = []
            after = None
            while True:
                page = again.request("GET", "/v1/stages?limit=100" + (f"&after={after}" if after else "")).json()
                listed += page["stages"]
                after = page["next"]
                if not after:
                    break
            # At most the one upload in flight was kept without its answer, and whole.
            self.assertIn(len(listed), (len(answered), len(answered) + 1))
            for stage in listed:
                self.assertTrue(stage["proved"])
                self.assertTrue(json.loads(again.request("GET", f"/v1/stages/{stage['id']}").json()["document"])["balls"])
        finally:
            again.stop()
        if KIND == "sqlite":
            self.assertEqual(integrity(database), "ok")


@unittest.skipUnless(KIND == "postgresql", "PostgreSQL's own case")
class PostgresStopped(unittest.TestCase):
    def test_503_within_a_second_and_recovery_without_a_restart(self):
        cluster = state["cluster"]
        server = Server(SERVER, fresh_database("stopped"), ["--token-rate", "0", "--address-rate", "0"], openapi=api)
        try:
            token = player_token(server)
            document, proof = next(stages())
            stage = server.request("POST", "/v1/stages", {"document": document, "proof": proof}, token=token).json()["id"]
            statuses, stop = [], threading.Event()

            def load():
                while not stop.is_set():
                    statuses.append(server.request("GET", f"/v1/stages/{stage}", check=False).status)

            workers = [threading.Thread(target=load) for _ in range(4)]
            for w in workers:
                w.start()
            time.sleep(0.3)
            cluster.stop()
            started = time.monotonic()
            reply = server.request("GET", f"/v1/stages/{stage}")
            took = time.monotonic() - started
            print(f"\nPostgreSQL stopped: {reply.status} after {took * 1000:.1f} ms", file=sys.stderr)
            self.assertEqual(reply.status, 503)
            self.assertEqual(reply.header("retry-after"), "1")
            self.assertLess(took, 1.0)
            self.assertEqual(server.request("GET", "/healthz").status, 503)
            cluster.start()
            deadline = time.monotonic() + 30
            while server.request("GET", f"/v1/stages/{stage}", check=False).status != 200:
                self.assertLess(time.monotonic(), deadline, "the server did not recover")
                time.sleep(0.05)
            stop.set()
            for w in workers:
                w.join()
            self.assertIsNone(server.process.poll())
            self.assertIn(503, statuses)
            self.assertEqual(statuses[-1], 200)
            self.assertTrue(set(statuses) <= {200, 503}, set(statuses))
            metrics = server.request("GET", "/metrics").body.decode()
            self.assertNotIn('pomu_database_errors_total{kind="unavailable"} 0', metrics)
        finally:
            server.stop()


@unittest.skipUnless(KIND == "sqlite", "SQLite's own case")
class FullDisk(unittest.TestCase):
    def test_an_error_reply_and_an_intact_database(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root (CI runs as root)")
        disk = tempfile.mkdtemp(prefix="pomu-disk-")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", disk], capture_output=True, text=True)
        if mounted.returncode != 0:
            os.rmdir(disk)
            self.skipTest("this machine lets no small file system be mounted: " + mounted.stderr.strip())
        try:
            database = "sqlite:" + os.path.join(disk, "stages.db")
            server = Server(SERVER, database, ["--token-rate", "0", "--address-rate", "0"], openapi=api)
            try:
                token = player_token(server)
                documents = stages()
                document, proof = next(documents)
                kept = server.request("POST", "/v1/stages", {"document": document, "proof": proof}, token=token).json()["id"]
                with open(os.path.join(disk, "filler"), "wb") as filler:
                    try:
                        while True:
                            filler.write(b"\0" * 65536)
                            filler.flush()
                    except OSError:
                        pass
                refused = None
                for _ in range(20):  # the first writes may still fit in pages the file has
                    document, proof = next(documents)
                    refused = server.request("POST", "/v1/stages", {"document": document, "proof": proof}, token=token)
                    if refused.status != 201:
                        break
                self.assertEqual(refused.status, 507, refused.body)
                self.assertEqual(refused.json()["error"], "storage_full")
                self.assertEqual(server.request("GET", f"/v1/stages/{kept}").status, 200)
                os.remove(os.path.join(disk, "filler"))
                document, proof = next(documents)
                self.assertEqual(server.request("POST", "/v1/stages", {"document": document, "proof": proof},
                                                token=token).status, 201)
            finally:
                server.stop()
            self.assertEqual(integrity(database), "ok")
        finally:
            subprocess.run(["umount", disk], check=False)
            os.rmdir(disk)


@unittest.skipUnless(KIND == "sqlite", "the same on either database")
class IdleConnections(unittest.TestCase):
    def test_ten_thousand_idle_connections_do_not_stop_other_clients(self):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hard != resource.RLIM_INFINITY and hard < 10100:
            self.skipTest(f"this process may open only {hard} files")
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 20000) if hard != resource.RLIM_INFINITY else 20000, hard))
        server = Server(SERVER, fresh_database("idle"), ["--address-rate", "0"], openapi=api)
        idle = []
        try:
            for _ in range(10000):
                idle.append(socket.create_connection(("127.0.0.1", server.port)))
            started = time.monotonic()
            self.assertEqual(server.request("GET", "/plus/count.json").status, 200)
            self.assertEqual(server.request("POST", "/v1/players", {}).status, 201)
            print(f"\nwith 10000 idle connections: answered in {(time.monotonic() - started) * 1000:.1f} ms",
                  file=sys.stderr)
        finally:
            for s in idle:
                s.close()
            server.stop()


@unittest.skipUnless(KIND == "sqlite", "the same on either database")
class SlowHeaders(unittest.TestCase):
    def test_a_header_that_does_not_arrive_in_ten_seconds_closes_the_connection(self):
        server = Server(SERVER, fresh_database("slow"), openapi=api)
        try:
            with socket.create_connection(("127.0.0.1", server.port), timeout=60) as slow:
                started = time.monotonic()
                slow.sendall(b"GET /plus/count.json HTTP/1.1\r\nHo")
                self.assertEqual(server.request("GET", "/healthz").status, 200)  # others go on meanwhile
                self.assertEqual(slow.recv(4096), b"")
                waited = time.monotonic() - started
            print(f"\nan unfinished header was dropped after {waited:.1f} s", file=sys.stderr)
            self.assertGreaterEqual(waited, 9.5)
        finally:
            server.stop()


@unittest.skipUnless(KIND == "postgresql", "two instances share one PostgreSQL")
class TwoInstancesBehindHaproxy(unittest.TestCase):
    def test_uploads_and_plays_side_by_side_with_exact_counters(self):
        if not os.path.exists(HAPROXY):
            self.fail("haproxy is not installed (scripts/install-deps.sh installs it)")
        database = fresh_database("shared")
        extra = ["--token-rate", "0", "--address-rate", "0", "--trusted-proxy", "127.0.0.1"]
        first = Server(SERVER, database, extra, openapi=api)
        second = Server(SERVER, database, extra, openapi=api)
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        config = os.path.join(state["work"], "haproxy.cfg")
        with open(config, "w") as f:
            f.write(f"""global
  maxconn 512
defaults
  mode http
  option forwardfor
  timeout connect 5s
  timeout client 60s
  timeout server 60s
frontend front
  bind 127.0.0.1:{port}
  default_backend both
backend both
  balance roundrobin
  server one 127.0.0.1:{first.port}
  server two 127.0.0.1:{second.port}
""")
        proxy = subprocess.Popen([HAPROXY, "-db", "-f", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 20
            while True:
                try:
                    socket.create_connection(("127.0.0.1", port)).close()
                    break
                except OSError:
                    self.assertLess(time.monotonic(), deadline, "haproxy did not start")
                    time.sleep(0.02)
            front = Server.__new__(Server)
            front.port, front.openapi = port, api
            players = [player_token(front) for _ in range(16)]
            documents = stages()
            uploads = [next(documents) for _ in range(4)]
            ids = []
            for n, (document, proof) in enumerate(uploads):
                reply = front.request("POST", "/v1/stages", {"document": document, "proof": proof}, token=players[n])
                self.assertEqual(reply.status, 201, reply.body)
                ids.append(reply.json()["id"])
            failures = []

            def play(n, token):
                for stage, (document, proof) in zip(ids, uploads):
                    body = {"drop": proof} if n % 2 == 0 else {}
                    for _ in range(2):  # each play twice: counted once
                        reply = front.request("POST", f"/v1/stages/{stage}/plays", body, token=token, check=False)
                        if reply.status != 200:
                            failures.append(reply.status)

            threads = [threading.Thread(target=play, args=(n, t)) for n, t in enumerate(players)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            self.assertEqual(failures, [])
            for instance in (first, second):
                for stage in ids:
                    counted = instance.request("GET", f"/v1/stages/{stage}").json()
                    self.assertEqual((counted["plays"], counted["clears"]), (16, 8), stage)
                metrics = instance.request("GET", "/metrics").body.decode()
                self.assertIn('pomu_requests_total{route="POST /v1/stages/{id}/plays",status="200"}', metrics)
            # Behind the trusted proxy each request is logged with the client's own address.
            self.assertIn('"client":"127.0.0.1"', first.log_text())
        finally:
            proxy.terminate()
            proxy.wait()
            first.stop()
            second.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
