"""The desktop fixture: an X display with a window manager, the demo service with its sample
garden, and real clients in fresh program directories, driven only through the X server.

The client's windows are found through the report its test hook rewrites while it runs
(PONDMERE_TEST_WINDOWS_REPORT: titles, controls, texts and screen rectangles); every click and
key press goes through xdotool, as a person's would.
"""
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

SCREEN = (1280, 800)
PRINCIPAL = ("qinghe", "qh123456")
MAIN_TITLE = "Lumaqi-园长端"
LOGIN_TITLE = "Lumaqi-园长端-登陆框"
POPUP_TITLE = "新消息"
COMPOSE_TITLE = "发送消息"
PROXY_TITLE = "代理设置"
UPDATE_TITLE = "更新框"
PASSWORD_TITLE = "修改密码"
HISTORY_TITLE = "交互记录"
VERSION = "1.0.0.0"


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=15.0, interval=0.1):
    """Polls probe until it returns something true; that value, or Failure naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def check(condition, message):
    if not condition:
        raise Failure(message)


def center(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def stop_process(process, grace=3.0):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Display:
    """Xvfb at SCREEN with openbox, so that windows get focus as on a desktop."""

    def __init__(self, work):
        self.work = work
        self.server = None
        self.manager = None
        self.env = None
        self.mapped = {}

    def start(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
             "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not report its display")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                        check_result=False).find("window id") >= 0)

    def stop(self):
        stop_process(self.manager)
        stop_process(self.server)

    def run(self, *args, check_result=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=30)
        if check_result and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args])

    def click(self, point, button=1, repeat=1):
        x, y = point
        self.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.1)  # a person's pointer rests before it presses: hover states are set
        self.xdotool("click", "--repeat", repeat, "--delay", 60, button)

    def type(self, text, delay_ms=25):
        self.map_keys(text)
        self.xdotool("type", "--delay", delay_ms, "--", text)

    def map_keys(self, text):
        """Gives every character outside the keymap a spare key of its own before typing. xdotool
        would otherwise map one key per character and map it back at once, and a client that reads
        the keymap late sees the key after it was mapped back: the character is lost."""
        missing = sorted({ch for ch in text if ord(ch) > 0x7e} - set(self.mapped))
        if not missing:
            return
        used = set(self.mapped.values())
        spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", self.run("xmodmap", "-pke"), re.M)]
        spare = [code for code in spare if code > 8 and code not in used]
        check(len(spare) >= len(missing), "no spare keys left for %r" % "".join(missing))
        lines = []
        for ch, code in zip(missing, spare):
            self.mapped[ch] = code
            lines += ["-e", "keycode %d = U%04X U%04X" % (code, ord(ch), ord(ch))]
        self.run("xmodmap", *lines)
        time.sleep(0.3)  # clients read the new keymap before its first key arrives

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def shot(self, path, rect=None):
        """PNG of the screen, or of rect on it."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        args = ["import", "-window", "root"]
        if rect:
            x, y, w, h = rect
            args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
        self.run(*args, path)


class Service:
    """pondmere-service on a free loopback port with the sample garden; commands on its stdin."""

    def __init__(self, bin_dir, work, server_version=VERSION):
        self.bin_dir = bin_dir
        self.data = tempfile.mkdtemp(prefix="service-", dir=work)
        self.server_version = server_version
        self.process = None
        self.host = None

    def start(self):
        self.process = subprocess.Popen(
            [os.path.join(self.bin_dir, "pondmere-service"), "--port", "0", "--data", self.data, "--control",
             "--sample", "--server-version", self.server_version],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        first = self.process.stdout.readline().strip()
        prefix = "listening on "
        check(first.startswith(prefix), "the service did not report its port (got %r)" % first)
        self.host = first[len(prefix):]

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        check(answer == "ok", "service command %r answered %r" % (line, answer))

    def fault(self, key, mode, delay_ms=0, times=-1):
        self.command("fault %s %s %d %d" % (key, mode, delay_ms, times))

    def stop(self):
        if self.process and self.process.poll() is None:
            try:
                self.command("quit")
            except (Failure, OSError):
                pass
        stop_process(self.process)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Proxy:
    """tinyproxy on a free loopback port, logging each connection it makes."""

    def __init__(self, work):
        self.dir = tempfile.mkdtemp(prefix="proxy-", dir=work)
        self.port = free_port()
        self.log = os.path.join(self.dir, "proxy.log")
        self.process = None

    def start(self):
        conf = os.path.join(self.dir, "tinyproxy.conf")
        with open(conf, "w") as f:
            f.write('Port %d\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nLogLevel Connect\nLogFile "%s"\n'
                    'Allow 127.0.0.1\n' % (self.port, self.log))
        self.process = subprocess.Popen(["tinyproxy", "-d", "-c", conf], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def listening():
            with socket.socket() as probe:
                return probe.connect_ex(("127.0.0.1", self.port)) == 0
        wait_for("tinyproxy to listen", listening, 10)

    def logged(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        stop_process(self.process)


class Client:
    """One real Pondmere in a fresh program directory laid out as an installation."""

    def __init__(self, desktop, signed_in=True, version=VERSION, again=None):
        """again: an earlier client whose program directory this one starts in once more."""
        self.desktop = desktop
        self.dir = again.dir if again else tempfile.mkdtemp(prefix="progdir-", dir=desktop.work)
        self.report_path = os.path.join(self.dir, "windows.json")
        self.process = None
        self.env = dict(again.env) if again else self.install(desktop, signed_in, version)
        if again and os.path.exists(self.report_path):
            os.remove(self.report_path)

    def install(self, desktop, signed_in, version):
        bin_dir = desktop.bin_dir
        for program in ("Pondmere", "update", "libQuelm_Skin.so", "libPondmere_web.so", "libPondmere_charts.so"):
            if os.path.exists(os.path.join(bin_dir, program)):
                shutil.copy2(os.path.join(bin_dir, program), self.dir)
        for folder in ("skin", "font"):
            if os.path.isdir(os.path.join(bin_dir, folder)):
                shutil.copytree(os.path.join(bin_dir, folder), os.path.join(self.dir, folder))
        self.write("server.ini", "[Server]\r\nservice_host=%s\r\n" % desktop.service.host)
        self.write("main.ini", "[Login]\r\nversion=%s\r\nauto_get_msg=0\r\n" % version)
        env = dict(desktop.display.env, QT_QPA_PLATFORM="xcb", QTWEBENGINE_DISABLE_SANDBOX="1",
                   PONDMERE_TEST_WINDOWS_REPORT=self.report_path)
        # no credential store to remember anything in
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        for name in ("PONDMERE_MESSAGE_LOG", "PONDMERE_TEST_LOGIN", "PONDMERE_TEST_MAIN", "QT_SCALE_FACTOR"):
            env.pop(name, None)
        if desktop.scale != 1:
            env["QT_SCALE_FACTOR"] = str(desktop.scale)
        if signed_in:
            # the hook only starts the program signed in; everything after is real input
            env.update(PONDMERE_TEST_LOGIN="submit", PONDMERE_TEST_LOGIN_USER=PRINCIPAL[0],
                       PONDMERE_TEST_LOGIN_PASSWORD=PRINCIPAL[1], PONDMERE_TEST_MAIN="stay")
        return env

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)

    def start(self, attempts=6):
        """Starts the program. A client of another test run on this machine makes it refuse to start
        (a box before its first window, so no report): that is waited out, not counted against it."""
        self.log = open(os.path.join(self.dir, "output.log"), "w")
        for attempt in range(attempts):
            self.process = subprocess.Popen([os.path.join(self.dir, "Pondmere")], cwd=self.dir, env=self.env,
                                            stdout=self.log, stderr=subprocess.STDOUT)
            try:
                wait_for("the first window", lambda: os.path.exists(self.report_path) or not self.running(), 20)
                return
            except Failure:
                stop_process(self.process)
                time.sleep(5)
        raise Failure("the program did not open a window in %d attempts (another client runs?)" % attempts)

    def stop(self):
        stop_process(self.process)
        if self.process:
            self.log.close()

    def output(self):
        with open(os.path.join(self.dir, "output.log"), errors="replace") as f:
            return f.read()[-3000:]

    def running(self):
        return self.process is not None and self.process.poll() is None

    # --- what the windows show ---

    def report(self):
        try:
            with open(self.report_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def windows(self, title=None, cls=None):
        report = self.report() or {"windows": []}
        return [w for w in report["windows"]
                if (title is None or w["title"] == title) and (cls is None or w["class"] == cls)]

    def window(self, title=None, cls=None):
        found = self.windows(title, cls)
        return found[0] if found else None

    def wait_window(self, title=None, cls=None, timeout=20.0):
        return wait_for("window %s" % (title or cls), lambda: self.window(title, cls), timeout)

    def wait_active(self, title, timeout=5.0):
        """Until the window manager has given the window the focus and the window stays where it is:
        keys go there, and clicks land where the report says, from then on."""
        wait_for("window %s to be active" % title, lambda: (self.report() or {}).get("active") == title, timeout)
        return self.settled(title, timeout)

    def settled(self, title, timeout=5.0):
        """The window once the screen has settled (see settle)."""
        return wait_for("window %s to settle" % title, lambda: self.settle(timeout) and self.window(title), timeout)

    def type_into(self, title, pick, text, delay_ms=25):
        """Clicks the control pick(window) finds, waits until it has the focus, then types."""
        before = pick(self.settled(title)).get("text")
        self.click(pick(self.settled(title)))
        wait_for("the focus in %s" % title, lambda: pick(self.wait_window(title)).get("focus"), 3)
        self.desktop.display.type(text, delay_ms)
        if before == "" and text:
            # a password box reports one star per character
            wait_for("%r typed into %s" % (text, title),
                     lambda: pick(self.wait_window(title)).get("text") in (text, "*" * len(text)), 5)

    def wait_gone(self, title=None, cls=None, timeout=10.0):
        wait_for("window %s to close" % (title or cls), lambda: self.running() and not self.window(title, cls),
                 timeout)

    def main_window(self, timeout=30.0):
        return self.wait_window(MAIN_TITLE, "CPondmereDlg", timeout)

    def responsive(self, timeout=3.0):
        """The user-interface thread still runs: its report keeps being rewritten."""
        first = (self.report() or {}).get("sequence", -1)
        wait_for("the window report to move on (the user-interface thread is stuck)",
                 lambda: (self.report() or {}).get("sequence", -1) > first, timeout)

    # --- input ---

    def click(self, control, button=1, repeat=1):
        """Clicks a control found in an earlier report where the settled screen shows it now."""
        self.desktop.display.click(center(self.refind(control)["rect"]), button, repeat)

    def settle(self, timeout=5.0, still=0.5):
        """The newest report once every window has kept its place for `still` seconds: windows may
        show first at one place and move to another."""
        last = {"places": None, "since": 0.0}

        def probe():
            report = self.report()
            if not report:
                return None
            places = [(w["title"], w["class"], w["rect"]) for w in report["windows"]]
            now = time.monotonic()
            if places != last["places"]:
                last["places"], last["since"] = places, now
                return None
            return report if now - last["since"] >= still else None
        return wait_for("the windows to settle", probe, timeout)

    def refind(self, control):
        keys = ("class", "name", "text", "parent")
        for window in self.settle()["windows"]:
            for candidate in [window] + window["controls"]:
                if all(candidate.get(k) == control.get(k) for k in keys):
                    return candidate
        return control

    def click_at(self, window, x, y, button=1):
        """A point of the window given in its own (unscaled) coordinates."""
        ratio = window["ratio"]
        wx, wy = window["rect"][:2]
        self.desktop.display.click((wx + round(x * ratio), wy + round(y * ratio)), button)

    def close_caption(self, window):
        """The painted caption's close button, 14 pixels in from the top-right corner."""
        self.click_at(window, window["rect"][2] / window["ratio"] - 14, 14)

    def shot(self, name, window):
        self.desktop.shot(name, window["rect"])


def control(window, name=None, text=None, cls=None, parent=None, nth=0):
    found = [c for c in window["controls"]
             if (name is None or c["name"] == name) and (text is None or c.get("text") == text)
             and (cls is None or c["class"] == cls) and (parent is None or c.get("parent") == parent)]
    if len(found) <= nth:
        raise Failure("no control %s in window %r" % (
            ", ".join("%s=%r" % kv for kv in (("name", name), ("text", text), ("class", cls), ("parent", parent))
                      if kv[1] is not None), window["title"]))
    return found[nth]


def controls(window, cls=None, parent=None):
    return [c for c in window["controls"] if (cls is None or c["class"] == cls)
            and (parent is None or c.get("parent") == parent)]


def visible_rows(lst):
    """Rows of a list control that are wholly inside its viewport."""
    vx, vy, vw, vh = lst["viewport"]
    count = 0
    for row in lst["rows"]:
        x, y, w, h = row["rects"][0]
        if y >= vy and y + h <= vy + vh:
            count += 1
    return count


class Desktop:
    """What every flow shares: the display, the service, the built programs and where shots go."""

    def __init__(self, bin_dir, shots, scale):
        self.bin_dir = bin_dir
        self.scale = scale
        self.shots = shots
        self.work = tempfile.mkdtemp(prefix="desktop-")
        self.display = Display(self.work)
        self.service = None
        self.clients = []

    def start(self):
        self.display.start()
        self.service = self.start_service()

    def start_service(self, server_version=VERSION):
        service = Service(self.bin_dir, self.work, server_version)
        service.start()
        return service

    def client(self, signed_in=True, version=VERSION, service=None, again=None):
        previous = self.service
        if service:
            self.service = service
        try:
            c = Client(self, signed_in, version, again)
        finally:
            self.service = previous
        self.clients.append(c)
        c.start()
        return c

    def shot(self, name, rect=None):
        self.display.shot(os.path.join(self.shots, name + ".png"), rect)

    def end_flow(self):
        for c in self.clients:
            c.stop()
        self.clients = []
        self.service.command("clear")

    def stop(self):
        for c in self.clients:
            c.stop()
        if self.service:
            self.service.stop()
        self.display.stop()
        shutil.rmtree(self.work, ignore_errors=True)
