"""A private PostgreSQL 15 cluster in a temporary folder, on a loopback port,
for the length of a test run. PostgreSQL refuses to run as root, so under
root (as CI runs) the cluster belongs to the unprivileged user "nobody" and
every server program is started through setpriv."""

import os
import shutil
import socket
import subprocess
import tempfile
import time

BIN = "/usr/lib/postgresql/15/bin"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PostgresCluster:
    def __init__(self):
        if not os.path.exists(os.path.join(BIN, "initdb")):
            raise RuntimeError(f"PostgreSQL 15 is not installed in {BIN} (scripts/install-deps.sh installs it)")
        self.root = tempfile.mkdtemp(prefix="pomu-pg-")
        self.data = os.path.join(self.root, "data")
        self.port = free_port()
        self.as_root = os.geteuid() == 0
        if self.as_root:
            import pwd
            nobody = pwd.getpwnam("nobody")
            os.chown(self.root, nobody.pw_uid, nobody.pw_gid)
            os.chmod(self.root, 0o700)
        self._run([f"{BIN}/initdb", "-D", self.data, "-U", "pomu", "--auth=trust", "--no-sync", "-E", "UTF8",
                   "--locale=C"])
        self.start()

    def _command(self, argv):
        if self.as_root:
            return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"] + argv
        return argv

    def _run(self, argv):
        subprocess.run(self._command(argv), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=self.root)

    @property
    def url(self):
        return f"postgresql://pomu@127.0.0.1:{self.port}/postgres"

    def start(self):
        options = f"-h 127.0.0.1 -p {self.port} -k {self.root} -c fsync=off -c full_page_writes=off -c max_connections=200"
        self._run([f"{BIN}/pg_ctl", "-D", self.data, "-l", os.path.join(self.root, "log"), "-o", options, "-w",
                   "-t", "60", "start"])

    def stop(self):
        self._run([f"{BIN}/pg_ctl", "-D", self.data, "-m", "fast", "-w", "-t", "60", "stop"])

    def close(self):
        try:
            self.stop()
        except subprocess.CalledProcessError:
            pass
        shutil.rmtree(self.root, ignore_errors=True)

    def psql(self, sql):
        """The rows of `sql` as tab-separated text, run through psql."""
        out = subprocess.run(self._command([f"{BIN}/psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "pomu",
                                            "-d", "postgres", "-At", "-F", "\t", "-c", sql]),
                             check=True, capture_output=True, text=True, cwd=self.root)
        return [line.split("\t") for line in out.stdout.splitlines()]
