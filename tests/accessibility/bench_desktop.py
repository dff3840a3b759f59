# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
"""The real bench program driven from outside, as a person or an operator's automation drives it.

It runs on a desktop made by run-on-desktop.sh, against the fake adb (tests/fixtures/fake-adb),
in a working folder of its own. Controls are found on the accessibility bus (AT-SPI) by role
and accessible name, as a screen reader finds them, and clicked with xdotool at the centre of
their accessible extents, as a mouse would."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi

# Generous: the program starts slowly under the sanitizers and on a busy machine.
WAIT_S = 90
RESULT_TAG = "0472540764@dellivorn: "


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Bench:
    def __init__(self, program, fake_adb):
        self.folder = tempfile.mkdtemp(prefix="bench-desktop-")
        self.scenario = os.path.join(self.folder, "scenario")
        os.makedirs(os.path.join(self.scenario, "logcat"))
        self.shell_answers = []
        self.program = program
        self.fake_adb = fake_adb
        self.process = None
        self.log = None

    # --- the phones, as the fake adb answers for them ---

    def write(self, name, text):
        path = os.path.join(self.scenario, name)
        with open(path + ".new", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(path + ".new", path)  # the fake reads it whole, never half written

    def answer(self, serial, command, exit_code, out=""):
        escaped = out.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
        self.shell_answers.append(f"{serial}\t{command}\t{exit_code}\t{escaped}\t\n")
        self.write("shell.tsv", "".join(self.shell_answers))

    def plug(self, adb_id, manufacturer, model, android, serial, results):
        """A ready phone with the companion app, whose log holds one run's results."""
        self.answer(adb_id, "getprop ro.product.model", 0, model + "\n")
        self.answer(adb_id, "getprop ro.product.manufacturer", 0, manufacturer + "\n")
        self.answer(adb_id, "getprop ro.build.version.release", 0, android + "\n")
        self.answer(adb_id, "getprop ro.serialno", 0, serial + "\n")
        self.answer("*", "pm list packages com.orbelquantex.dellivorn", 0, "package:com.orbelquantex.dellivorn\n")
        self.answer("*", "am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest",
                    0, "Starting: Intent")
        lines = [f"01-01 10:00:{i:02d}.000  1  1 I flutter : {RESULT_TAG}{{\"{name}\":{value}}}\n"
                 for i, (name, value) in enumerate(results)]
        self.write(f"logcat/{adb_id}.log", "".join(lines))
        # A result every half second: the card is seen counting before it completes.
        self.write("logcat.chunk", "60")
        self.write("logcat.delay", "0.5")
        self.write("devices.txt", f"List of devices attached\n{adb_id}\tdevice\n\n")

    # --- the program ---

    def start(self):
        env = dict(os.environ)
        env["PATH"] = self.fake_adb + os.pathsep + env.get("PATH", "")
        env["FAKE_ADB_SCENARIO"] = self.scenario
        self.log = open(os.path.join(self.folder, "bench.out"), "w")
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
        if self.log:
            self.log.close()

    def output(self):
        with open(os.path.join(self.folder, "bench.out"), encoding="utf-8", errors="replace") as f:
            return f.read()

    # --- the accessibility tree ---

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "dellivorn-bench":
                return app
        return None

    def find_all(self, predicate, limit=20000):
        """Every object of the program's tree that predicate accepts, read afresh."""
        app = self.application()
        if app is None:
            return []
        Atspi.Accessible.clear_cache(app)
        found, stack, seen = [], [app], 0
        while stack and seen < limit:
            node = stack.pop()
            seen += 1
            try:
                if predicate(node):
                    found.append(node)
                stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
            except Exception:  # an object gone while it was read
                continue
        return [node for node in found if node is not None]

    def wait_for(self, what, predicate, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(self.process.poll() is None, f"the program ended while waiting for {what}:\n{self.output()}")
            found = self.find_all(predicate)
            if found:
                return found[0]
            time.sleep(0.25)
        raise Failure(f"no {what} within {timeout} s; the tree held:\n{self.describe_tree()}")

    def wait_until(self, what, condition, timeout=WAIT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.25)
        raise Failure(f"{what} not within {timeout} s; the tree held:\n{self.describe_tree()}")

    def describe_tree(self):
        lines = []
        for node in self.find_all(lambda n: bool(n.name) or bool(n.description), limit=5000)[:300]:
            lines.append(f"  {node.getRoleName()}: {node.name!r} {node.description!r}")
        return "\n".join(lines)

    def click(self, node):
        """A left click at the centre of the object's extents on the screen."""
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(box.width > 0 and box.height > 0, f"{node.getRoleName()} {node.name!r} has no extents on screen")
        x, y = box.x + box.width // 2, box.y + box.height // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def named(role, name):
    return lambda node: node.getRole() == role and node.name == name and showing(node)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def run(test):
    """Runs test(bench) with a fresh bench; exits 0 when it passed."""
    program, fake_adb = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    bench = Bench(program, fake_adb)
    try:
        test(bench)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        print("The program's output:\n" + (bench.output() if bench.log else ""), file=sys.stderr)
        sys.exit(1)
    finally:
        bench.stop()
        if os.environ.get("BENCH_DESKTOP_KEEP") != "1":
            shutil.rmtree(bench.folder, ignore_errors=True)
    print(f"PASS: {test.__name__}")
