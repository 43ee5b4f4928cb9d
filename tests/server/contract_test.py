"""The contract of pomu-server, against a started server on SQLite or on a
private PostgreSQL (POMU_DATABASE=sqlite|postgresql): every route's replies
and errors, each checked against server/openapi.yaml."""

import json
import os
import socket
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
STAGES = os.environ["POMU_STAGES"]
SOURCE = os.environ["POMU_SOURCE_DIR"]
KIND = os.environ.get("POMU_DATABASE", "sqlite")

api = OpenApi(OPENAPI)
state = {}


def one_ball(px, py, my=0):
    return json.dumps({"balls": [{"px": str(px), "py": str(py), "mx": "0", "my": str(my)}]})


def _cells():
    for py in range(9):
        for px in range(1, 10):
            if (px, py) != (5, 0):  # the bundled additional stage 1
                yield px, py


cells = _cells()


def fresh_stage():
    """A document no test uploaded yet, and the drop that clears it."""
    px, py = next(cells)
    return one_ball(px, py), {"size": 2, "x": px * 64, "at": 0.1}


def setUpModule():
    work = tempfile.mkdtemp(prefix="pomu-contract-")
    state["work"] = work
    if KIND == "postgresql":
        from postgres_cluster import PostgresCluster
        state["cluster"] = PostgresCluster()
        state["database"] = state["cluster"].url
    else:
        state["database"] = "sqlite:" + os.path.join(work, "stages.db")
    published = os.path.join(work, "published")
    # The bundled stages' clearing drops are checked elsewhere: no full-grid proof here.
    subprocess.run([STAGES, "publish", os.path.join(SOURCE, "tools", "stages", "additional"), published,
                    "--unclearable"],
                   check=True, capture_output=True)
    done = subprocess.run([SERVER, "import", published, "--database", state["database"]], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    state["published"] = published
    state["server"] = Server(SERVER, state["database"], ["--token-rate", "0", "--address-rate", "0"], openapi=api)


def tearDownModule():
    state["server"].stop()
    if "cluster" in state:
        state["cluster"].close()


def server():
    return state["server"]


def new_player(name=None):
    reply = server().request("POST", "/v1/players", {"name": name} if name is not None else None)
    assert reply.status == 201, reply.body
    return reply.json()


def upload(token, document, proof):
    return server().request("POST", "/v1/stages", {"document": document, "proof": proof}, token=token)


class GameRequests(unittest.TestCase):
    def test_count_and_each_additional_stage_as_published(self):
        count = server().request("GET", "/plus/count.json")
        self.assertEqual(count.status, 200)
        self.assertGreaterEqual(count.json()["count"], 4)
        self.assertNotIn("error", count.json())
        for n in range(1, 5):
            with open(os.path.join(state["published"], "plusadditions", f"{n}.json")) as f:
                published = json.load(f)
            reply = server().request("GET", f"/plusadditions/{n}.json")
            self.assertEqual(reply.status, 200)
            self.assertEqual(reply.json(), published)

    def test_a_missing_stage_is_error_1_for_the_no_stages_message(self):
        for path in ["/plusadditions/999.json", "/plusadditions/0.json", "/plusadditions/x.json"]:
            reply = server().request("GET", path)
            self.assertEqual((reply.status, reply.json()), (200, {"error": 1}), path)

    def test_importing_again_adds_nothing(self):
        done = server().run_verb("import", state["published"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("0 new additional stages", done.stdout)

    def test_an_unsound_folder_imports_nothing(self):
        bad = tempfile.mkdtemp(dir=state["work"])
        os.makedirs(os.path.join(bad, "plus"))
        os.makedirs(os.path.join(bad, "plusadditions"))
        with open(os.path.join(bad, "plus", "count.json"), "w") as f:
            f.write('{"count":2}')
        with open(os.path.join(bad, "plusadditions", "1.json"), "w") as f:
            json.dump({"json": one_ball(7, 7)}, f)
        with open(os.path.join(bad, "plusadditions", "2.json"), "w") as f:
            json.dump({"json": one_ball(12, 0)}, f)
        before = server().request("GET", "/plus/count.json").json()["count"]
        done = server().run_verb("import", bad)
        self.assertEqual(done.returncode, 1)
        self.assertIn("2.json", done.stderr)
        self.assertEqual(server().request("GET", "/plus/count.json").json()["count"], before)


class Players(unittest.TestCase):
    def test_a_player_gets_a_token_and_a_name(self):
        player = new_player("Ann")
        self.assertEqual(player["name"], "Ann")
        me = server().request("GET", "/v1/players/me", token=player["token"])
        self.assertEqual(me.json()["id"], player["id"])
        self.assertNotIn("token", me.json())
        renamed = server().request("PATCH", "/v1/players/me", {"name": "Ann B"}, token=player["token"])
        self.assertEqual(renamed.json()["name"], "Ann B")
        cleared = server().request("PATCH", "/v1/players/me", {"name": None}, token=player["token"])
        self.assertIsNone(cleared.json()["name"])

    def test_names_are_kept_in_nfc_and_checked(self):
        self.assertEqual(new_player("e\u0301")["name"], "\u00e9")
        self.assertEqual(new_player("\u3042" * 20)["name"], "\u3042" * 20)
        for bad in ["", "a" * 21, "tab\there", "zero\u200bwidth", "rtl\u202eover", 5]:
            reply = server().request("POST", "/v1/players", {"name": bad})
            self.assertEqual(reply.status, 400, repr(bad))
            self.assertEqual(reply.json()["error"], "bad_name")

    def test_a_token_is_kept_only_as_its_digest(self):
        player = new_player()
        if KIND == "postgresql":
            rows = state["cluster"].psql("SELECT token_hash FROM players")
        else:
            import sqlite3
            db = sqlite3.connect(state["database"][len("sqlite:"):])
            rows = db.execute("SELECT token_hash FROM players").fetchall()
            db.close()
        hashes = [r[0] for r in rows]
        import hashlib
        self.assertIn(hashlib.sha256(player["token"].encode()).hexdigest(), hashes)
        self.assertFalse(any(player["token"] in h for h in hashes))

    def test_wrong_or_missing_tokens_are_401(self):
        for token in [None, "x" * 43, "short"]:
            reply = server().request("GET", "/v1/players/me", token=token)
            self.assertEqual(reply.status, 401)
            self.assertIn("Bearer", reply.header("www-authenticate"))

    def test_bodies_that_are_not_objects_are_400(self):
        for body in ["[1]", "{", '{"name": "a", "name": "b"}', "[" * 1000]:
            reply = server().request("POST", "/v1/players", body, headers={"Content-Type": "application/json"})
            self.assertEqual(reply.status, 400, body[:20])


class Uploads(unittest.TestCase):
    def setUp(self):
        self.player = new_player("Maker")

    def test_a_proved_stage_gets_a_short_id_and_keeps_it_for_the_same_document(self):
        document, proof = fresh_stage()
        first = upload(self.player["token"], document, proof)
        self.assertEqual(first.status, 201, first.body)
        stage_id = first.json()["id"]
        self.assertEqual(first.header("location"), "/v1/stages/" + stage_id)
        # The same stage written another way is the same canonical document.
        again = json.loads(document)
        again["balls"][0] = dict(reversed(list(again["balls"][0].items())))
        second = upload(new_player()["token"], json.dumps(again, indent=2), proof)
        self.assertEqual((second.status, second.json()["id"], second.json()["created"]), (200, stage_id, False))
        stage = server().request("GET", f"/v1/stages/{stage_id}").json()
        self.assertEqual(stage["author"]["name"], "Maker")
        self.assertEqual(stage["document"], json.dumps(json.loads(document), separators=(",", ":"), sort_keys=True))
        self.assertTrue(stage["proved"])

    def test_a_proof_that_does_not_clear_is_refused_with_its_reason(self):
        document, proof = fresh_stage()
        missed = dict(proof, x=640 - proof["x"] if proof["x"] != 320 else 0)
        reply = upload(self.player["token"], document, missed)
        self.assertEqual(reply.status, 422, reply.body)
        self.assertEqual(reply.json()["error"], "proof_does_not_clear")
        self.assertIn("over the top", reply.json()["message"])
        # Nothing was kept: the right proof still makes a new stage.
        self.assertEqual(upload(self.player["token"], document, proof).status, 201)

    def test_a_proof_ends_on_the_frame_the_stage_tool_plays_it_to(self):
        document, proof = fresh_stage()
        path = os.path.join(state["work"], "judged.json")
        with open(path, "w", encoding="utf-8") as out:
            out.write(document)
        missed = dict(proof, x=640 - proof["x"] if proof["x"] != 320 else 0)
        # The drop that does not clear first: a stage kept after its clear is not played again.
        for drop, status, result in [(missed, 422, "lost"), (proof, 201, "cleared")]:
            played = subprocess.run([STAGES, "sim", path, "--size", str(drop["size"]), "--x", str(drop["x"]),
                                     "--at", str(drop["at"]), "--limit", "30"], capture_output=True, text=True)
            self.assertEqual(played.returncode, 0, played.stderr)
            sim = json.loads(played.stdout)
            reply = upload(self.player["token"], document, drop)
            self.assertEqual((reply.status, reply.json()["frames"]), (status, sim["frames"]), reply.body)
            self.assertEqual(sim["result"], result)

    def test_the_stage_checks_refuse_unsound_documents(self):
        shared = json.dumps({"balls": [{"px": "2", "py": "2", "mx": "0", "my": "0"}] * 2})
        crowded = json.dumps({"balls": [{"px": str(1 + i % 9), "py": str(i // 9 % 9), "mx": "0", "my": "0"}
                                        for i in range(82)]})
        for document in [one_ball(12, 0), one_ball(3, 9), shared, crowded, "{", "[]"]:
            reply = upload(self.player["token"], document, {"size": 1, "x": 100, "at": 0})
            self.assertEqual(reply.status, 422, document[:40])
            self.assertEqual(reply.json()["error"], "bad_stage")
            self.assertTrue(reply.json()["problems"])

    def test_malformed_uploads_are_400_and_large_ones_413(self):
        document, proof = fresh_stage()
        for bad in [{"document": document}, {"document": json.loads(document), "proof": proof},
                    {"document": document, "proof": dict(proof, size=3)},
                    {"document": document, "proof": dict(proof, x=641)},
                    {"document": document, "proof": dict(proof, at=30)}]:
            self.assertEqual(server().request("POST", "/v1/stages", bad, token=self.player["token"]).status, 400)
        big = json.dumps({"balls": []}) + " " * (64 * 1024)
        self.assertEqual(upload(self.player["token"], big, proof).status, 413)
        self.assertEqual(upload(None, document, proof).status, 401)

    def test_a_body_over_the_limit_is_refused_before_it_is_read(self):
        with socket.create_connection(("127.0.0.1", server().port), timeout=10) as s:
            s.sendall(b"POST /v1/stages HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      b"Content-Length: 100000000\r\n\r\n")
            reply = s.recv(4096).decode()
        self.assertTrue(reply.startswith("HTTP/1.1 413"), reply)

    def test_ids_are_unique_and_typed_as_on_a_phone(self):
        ids = set()
        for _ in range(6):
            document, proof = fresh_stage()
            reply = upload(self.player["token"], document, proof)
            self.assertEqual(reply.status, 201)
            ids.add(reply.json()["id"])
        self.assertEqual(len(ids), 6)
        some = sorted(ids)[0]
        typed = some.lower().replace("1", "l").replace("0", "o")
        self.assertEqual(server().request("GET", f"/v1/stages/{typed}").json()["id"], some)


class Stages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.author = new_player("Pager")
        cls.ids = []
        for _ in range(5):
            document, proof = fresh_stage()
            cls.ids.append(upload(cls.author["token"], document, proof).json()["id"])

    def test_a_stage_has_an_etag_and_its_document_is_immutable(self):
        stage_id = self.ids[0]
        reply = server().request("GET", f"/v1/stages/{stage_id}")
        tag = reply.header("etag")
        self.assertTrue(tag)
        self.assertEqual(server().request("GET", f"/v1/stages/{stage_id}", headers={"If-None-Match": tag}).status, 304)
        document = server().request("GET", f"/v1/stages/{stage_id}/document")
        self.assertEqual(json.loads(document.body), json.loads(reply.json()["document"]))
        self.assertIn("immutable", document.header("cache-control"))
        self.assertEqual(server().request("GET", f"/v1/stages/{stage_id}/document",
                                          headers={"If-None-Match": document.header("etag")}).status, 304)

    def test_unknown_ids_are_404(self):
        for path in ["/v1/stages/ZZZZZZZZ", "/v1/stages/short", "/v1/stages/UUUUUUUU/document"]:
            self.assertEqual(server().request("GET", path).status, 404)

    def test_keyset_pages_cover_every_stage_once_in_order(self):
        seen, after = [], None
        while True:
            path = "/v1/stages?limit=2" + (f"&after={after}" if after else "")
            page = server().request("GET", path).json()
            seen.extend(page["stages"])
            after = page["next"]
            if not after:
                break
        ids = [s["id"] for s in seen]
        self.assertEqual(len(ids), len(set(ids)))
        self.assertTrue(set(self.ids) <= set(ids))
        keys = [(s["created"], s["id"]) for s in seen]
        self.assertEqual(keys, sorted(keys, reverse=True))

    def test_popular_pages_go_by_plays(self):
        for n, stage_id in enumerate(self.ids[:3]):
            for _ in range(n + 1):
                server().request("POST", f"/v1/stages/{stage_id}/plays", {}, token=new_player()["token"])
        page = server().request("GET", "/v1/stages?order=popular&limit=3").json()
        plays = [s["plays"] for s in page["stages"]]
        self.assertEqual(plays, sorted(plays, reverse=True))
        second = server().request("GET", f"/v1/stages?order=popular&limit=3&after={page['next']}").json()
        self.assertTrue(all(s["plays"] <= plays[-1] for s in second["stages"]))

    def test_bad_page_parameters_are_400(self):
        for query in ["order=old", "limit=0", "limit=101", "limit=x", "after=nonsense", "order=popular&after=n1.ZZZZZZZZ"]:
            self.assertEqual(server().request("GET", "/v1/stages?" + query).status, 400, query)

    def test_my_stages_and_deleting_by_the_author_only(self):
        mine = server().request("GET", "/v1/players/me/stages?limit=100", token=self.author["token"]).json()
        self.assertTrue(set(self.ids) <= {s["id"] for s in mine["stages"]})
        victim = self.ids[-1]
        other = new_player()
        self.assertEqual(server().request("DELETE", f"/v1/stages/{victim}", token=other["token"]).status, 403)
        self.assertEqual(server().request("DELETE", f"/v1/stages/{victim}", token=self.author["token"]).status, 204)
        self.assertEqual(server().request("GET", f"/v1/stages/{victim}").status, 404)
        self.assertEqual(server().request("DELETE", f"/v1/stages/{victim}", token=self.author["token"]).status, 404)


class Plays(unittest.TestCase):
    def setUp(self):
        document, self.proof = fresh_stage()
        self.stage = upload(new_player()["token"], document, self.proof).json()["id"]
        self.path = f"/v1/stages/{self.stage}/plays"

    def test_a_play_counts_once_per_player(self):
        player = new_player()
        first = server().request("POST", self.path, {}, token=player["token"]).json()
        self.assertEqual((first["counted"], first["plays"], first["clears"]), (True, 1, 0))
        again = server().request("POST", self.path, {}, token=player["token"]).json()
        self.assertEqual((again["counted"], again["plays"]), (False, 1))
        server().request("POST", self.path, {}, token=new_player()["token"])
        self.assertEqual(server().request("GET", f"/v1/stages/{self.stage}").json()["plays"], 2)

    def test_a_clear_counts_only_with_a_drop_that_clears(self):
        player = new_player()
        claimed = server().request("POST", self.path, {"cleared": True}, token=player["token"]).json()
        self.assertEqual((claimed["cleared"], claimed["clears"]), (False, 0))
        missed = server().request("POST", self.path, {"drop": dict(self.proof, x=0 if self.proof["x"] > 320 else 640)},
                                  token=player["token"]).json()
        self.assertEqual((missed["cleared"], missed["clears"]), (False, 0))
        cleared = server().request("POST", self.path, {"drop": self.proof}, token=player["token"]).json()
        self.assertEqual((cleared["cleared"], cleared["clearCounted"], cleared["clears"]), (True, True, 1))
        again = server().request("POST", self.path, {"drop": self.proof}, token=player["token"]).json()
        self.assertEqual((again["clearCounted"], again["clears"], again["plays"]), (False, 1, 1))

    def test_plays_of_unknown_stages_and_without_token(self):
        self.assertEqual(server().request("POST", "/v1/stages/ZZZZZZZZ/plays", {}, token=new_player()["token"]).status, 404)
        self.assertEqual(server().request("POST", self.path, {}).status, 401)
        self.assertEqual(server().request("POST", self.path, {"drop": {"size": 1}}, token=new_player()["token"]).status, 400)


class Daily(unittest.TestCase):
    def test_the_daily_ranking_goes_by_frames_then_arrival(self):
        document = one_ball(5, 0, my=1)
        proof = {"size": 2, "x": 320, "at": 0.1}
        stage = upload(new_player()["token"], document, proof).json()["id"]
        done = server().run_verb("feature", stage)
        self.assertEqual(done.returncode, 0, done.stderr)
        count = server().request("GET", "/plus/count.json").json()["count"]
        self.assertEqual(server().request("GET", f"/plusadditions/{count}.json").json()["json"],
                         server().request("GET", f"/v1/stages/{stage}").json()["document"])
        daily = server().request("GET", "/v1/daily")
        self.assertEqual(daily.status, 200, daily.body)
        day, daily_stage = daily.json()["date"], daily.json()["stage"]["id"]
        self.assertEqual(daily_stage, stage)  # the only featured stage
        slow, fast_late, fast, lost = new_player("slow"), new_player("late"), new_player("fast"), new_player("lost")
        runs = [(slow, dict(proof, at=1.0)), (fast, proof), (fast_late, proof), (lost, dict(proof, x=0))]
        results = {}
        for player, drop in runs:
            reply = server().request("POST", f"/v1/daily/{day}/runs", {"drop": drop}, token=player["token"])
            self.assertEqual(reply.status, 201, reply.body)
            results[player["name"]] = reply.json()
        self.assertFalse(results["lost"]["cleared"])
        self.assertIsNone(results["lost"]["place"])
        ranking = server().request("GET", f"/v1/daily/{day}/ranking", token=slow["token"]).json()
        self.assertEqual([r["player"]["name"] for r in ranking["ranking"]], ["fast", "late", "slow"])
        self.assertEqual([r["place"] for r in ranking["ranking"]], [1, 2, 3])
        self.assertLess(ranking["ranking"][0]["frames"], ranking["ranking"][2]["frames"])
        self.assertEqual((ranking["me"]["place"], ranking["me"]["player"]["name"]), (3, "slow"))
        self.assertEqual(len(server().request("GET", f"/v1/daily/{day}/ranking?limit=1").json()["ranking"]), 1)
        self.assertIsNone(server().request("GET", f"/v1/daily/{day}/ranking").json()["me"])
        second = server().request("POST", f"/v1/daily/{day}/runs", {"drop": proof}, token=slow["token"])
        self.assertEqual((second.status, second.json()["error"]), (409, "already_ran"))
        closed = server().request("POST", "/v1/daily/2001-01-01/runs", {"drop": proof}, token=slow["token"])
        self.assertEqual(closed.status, 409)
        self.assertEqual(server().request("GET", "/v1/daily/2001-02-30/ranking").status, 404)

    def test_hiding_takes_a_stage_out_of_everything(self):
        document, proof = fresh_stage()
        stage = upload(new_player()["token"], document, proof).json()["id"]
        server().run_verb("feature", stage)
        count = server().request("GET", "/plus/count.json").json()["count"]
        done = server().run_verb("hide", stage)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(server().request("GET", f"/v1/stages/{stage}").status, 404)
        self.assertEqual(server().request("GET", f"/plusadditions/{count}.json").json(), {"error": 1})
        self.assertNotIn(stage, [s["id"] for s in server().request("GET", "/v1/stages?limit=100").json()["stages"]])
        self.assertEqual(server().run_verb("hide", "ZZZZZZZZ").returncode, 1)


class Operations(unittest.TestCase):
    def test_health_metrics_and_unknown_routes(self):
        self.assertEqual(server().request("GET", "/healthz").json(), {"status": "ok"})
        server().request("GET", "/v1/stages?limit=1")
        metrics = server().request("GET", "/metrics").body.decode()
        self.assertIn('pomu_requests_total{route="GET /v1/stages",status="200"}', metrics)
        self.assertIn('pomu_request_seconds_bucket{route="GET /v1/stages",le="+Inf"}', metrics)
        self.assertIn("pomu_proof_queue_waiting", metrics)
        self.assertIn("pomu_database_errors_total", metrics)
        self.assertEqual(server().request("PUT", "/v1/stages").status, 405)
        self.assertEqual(server().request("GET", "/nothing/here", check=False).status, 404)
        self.assertEqual(server().request("HEAD", "/plus/count.json").status, 200)

    def test_every_request_is_one_json_line_without_tokens(self):
        player = new_player()
        server().request("GET", "/v1/players/me", token=player["token"])
        time.sleep(0.2)
        lines = server().log_text().splitlines()
        logged = [json.loads(line) for line in lines]
        self.assertTrue(any(entry.get("route") == "GET /v1/players/me" for entry in logged))
        self.assertNotIn(player["token"], server().log_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
