#!/usr/bin/python3
"""What a principal does with the client, sent as real mouse and key input through the X server.

    desktop_flows.py --bin BUILD/bin --shots BUILD/desktop-shots/100 [--scale 1.5] [--hidpi] [flow ...]

Each flow starts from a fresh program directory; a failing flow leaves a screenshot of the whole
screen under the shots folder as failed-<flow>.png. Adding a flow: a function taking the shared
Desktop and one line in FLOWS.
"""
import argparse
import os
import sys
import time
import traceback

from desktop import (COMPOSE_TITLE, HISTORY_TITLE, LOGIN_TITLE, MAIN_TITLE, PASSWORD_TITLE, POPUP_TITLE, PRINCIPAL,
                     PROXY_TITLE, SCREEN, UPDATE_TITLE, Desktop, Failure, Proxy, center, check, control, controls, free_port,
                     visible_rows, wait_for)

MESSAGING, STATISTICS, NOTICES = "1007", "1008", "1009"  # the main window's page buttons
CONTENT_COLUMN, NAME_COLUMN = 3, 2
TEXT_LIMIT = 500


# --- steps several flows share ---

def signed_in(desk, **kwargs):
    client = desk.client(**kwargs)
    return client, client.main_window()


def show_page(client, button):
    client.click(control(client.main_window(), name=button))


def inbox_list(client, parent="CRecBoxDlg", timeout=20.0):
    """The shown inbox (or outbox) list once it has rows."""
    def probe():
        main = client.window(MAIN_TITLE, "CPondmereDlg")
        if not main:
            return None
        lists = [c for c in controls(main, "CQuelm_MsgListCtrl") if c.get("parent") == parent and c["rows"]]
        return lists[0] if lists else None
    return wait_for("the %s list with rows" % parent, probe, timeout)


def open_inbox(desk):
    client, main = signed_in(desk)
    show_page(client, MESSAGING)
    return client, inbox_list(client)


def close_popup_if_any(client):
    """Out of the way for flows about something else; whether it closes is the popup flows' concern."""
    popup = client.window(POPUP_TITLE)
    if popup:
        client.click(control(popup, text="确定"))
        try:
            client.wait_gone(POPUP_TITLE, timeout=2)
        except Failure:
            pass


def text_box(window):
    boxes = [c for c in window["controls"] if "undo" in c]  # the rich-text box, whatever its class
    check(boxes, "the compose window has no text box")
    return boxes[0]


def compose_text(client):
    compose = client.wait_window(COMPOSE_TITLE)
    return compose, text_box(compose)


def named(name):
    return lambda window: control(window, name=name)


def type_sign_in(desk, client):
    client.wait_active(LOGIN_TITLE)
    client.type_into(LOGIN_TITLE, named("1001"), PRINCIPAL[0])
    client.type_into(LOGIN_TITLE, named("1002"), PRINCIPAL[1])
    return client.wait_window(LOGIN_TITLE)


# --- the flows ---

def sign_in_by_typing(desk):
    client = desk.client(signed_in=False)
    desk.shot("login", client.wait_window(LOGIN_TITLE)["rect"])
    login = type_sign_in(desk, client)
    client.click(control(login, name="1"))
    main = client.main_window()
    client.wait_gone(LOGIN_TITLE)
    desk.shot("main-statistics", main["rect"])
    # closing asks first; 是 ends the program
    client.close_caption(main)
    box = client.wait_window(cls="QMessageBox")
    desk.shot("exit-question", box["rect"])
    client.click(control(box, text="是"))
    wait_for("the program to end", lambda: not client.running(), 10)
    # the next start shows the garden signed in to last
    again = desk.client(signed_in=False, again=client)
    desk.shot("login-again", again.settled(LOGIN_TITLE)["rect"])
    check(control(again.window(LOGIN_TITLE), name="1001")["text"] == PRINCIPAL[0],
          "the user name was not remembered")


def popup_closed(button):
    def flow(desk):
        client, main = signed_in(desk)
        show_page(client, MESSAGING)
        client.wait_window(POPUP_TITLE)
        popup = client.settled(POPUP_TITLE)
        desk.shot("popup", popup["rect"])
        if button == "查看":
            # from another page: 查看 brings the inbox back
            show_page(client, STATISTICS)
            wait_for("the statistics page", lambda: not controls(client.main_window(), parent="CRecBoxDlg"), 5)
        if button == "×":
            client.close_caption(client.settled(POPUP_TITLE))
        else:
            client.click(control(popup, text=button))
        client.wait_gone(POPUP_TITLE)
        client.responsive()
        if button == "查看":
            inbox_list(client, timeout=5)
    return flow


def page_switching(desk):
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    rows = len(inbox["rows"])
    for button, name in ((STATISTICS, "statistics"), (NOTICES, "notices"), (MESSAGING, "messaging"),
                         (STATISTICS, "statistics"), (MESSAGING, "messaging")):
        show_page(client, button)
        client.responsive()
        time.sleep(0.3)
        desk.shot("switch-%s" % name, client.main_window()["rect"])
    shown = inbox_list(client, timeout=5)
    check(len(shown["rows"]) == rows, "the inbox came back with %d rows instead of %d" % (len(shown["rows"]), rows))
    outbox_button = control(client.main_window(), text="发件箱")
    client.click(outbox_button)
    inbox_list(client, parent="CSendBoxDlg", timeout=10)
    client.click(control(client.main_window(), text="收件箱"))
    inbox_list(client, timeout=5)


def reply_from_context_menu(desk):
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    rows = inbox["rows"]
    check(len(rows) >= 3, "the sample inbox has fewer than 3 rows")
    target = next((i for i in range(1, len(rows)) if rows[i]["cells"][NAME_COLUMN] != rows[0]["cells"][NAME_COLUMN]),
                  None)
    check(target is not None, "every inbox row has the same sender")
    desk.display.click(center(rows[0]["rects"][NAME_COLUMN]))
    wait_for("row 0 selected", lambda: inbox_list(client)["selected"] == 0, 5)
    desk.display.click(center(rows[target]["rects"][NAME_COLUMN]), button=3)
    menu = client.wait_window(cls="QMenu", timeout=5)
    desk.shot("row-menu", menu["rect"])
    reply = next(a for a in menu["actions"] if a["text"] == "回复")
    check(reply["enabled"], "回复 is disabled in the menu of a row")
    desk.display.click(center(reply["rect"]))
    client.wait_window(COMPOSE_TITLE)
    compose = client.settled(COMPOSE_TITLE)
    desk.shot("compose-reply", compose["rect"])
    sender = rows[target]["cells"][NAME_COLUMN]
    texts = [c.get("text", "") for c in controls(compose, "QLineEdit")]
    check(any(sender in t for t in texts),
          "the reply addresses %r, not the pressed row's sender %r" % (texts, sender))


def open_messages(desk):
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    desk.display.click(center(inbox["rows"][0]["rects"][CONTENT_COLUMN]))
    view = wait_for("the message view", lambda: _view(client), 5)
    desk.shot("message-inbox", view["rect"])
    labels = [c.get("text", "") for c in controls(client.main_window(), "QLabel", parent="CMsgContentDlg")]
    sender = inbox["rows"][0]["cells"][NAME_COLUMN]
    check(any(sender in t for t in labels), "the inbox view does not show the sender %r: %r" % (sender, labels))
    client.click(control(client.main_window(), text="发件箱"))
    outbox = inbox_list(client, parent="CSendBoxDlg")
    desk.display.click(center(outbox["rows"][0]["rects"][CONTENT_COLUMN]))
    view = wait_for("the outbox message view", lambda: _view(client), 5)
    desk.shot("message-outbox", view["rect"])
    labels = [c.get("text", "") for c in controls(client.main_window(), "QLabel", parent="CMsgContentDlg")]
    receivers = outbox["rows"][0]["cells"][NAME_COLUMN]
    check("发件人：" not in labels or receivers not in labels,
          "the outbox view shows its receivers next to 发件人: %r" % labels)


def _view(client):
    main = client.window(MAIN_TITLE, "CPondmereDlg")
    views = controls(main, "CMsgContentDlg") if main else []
    return views[0] if views else None


def compose_limit(desk):
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    client.click(control(client.main_window(), text="新建", parent="CRecBoxDlg"))
    client.wait_active(COMPOSE_TITLE)
    client.type_into(COMPOSE_TITLE, text_box, "a" * (TEXT_LIMIT - 10) + "0123456789", delay_ms=4)
    full = wait_for("the text at the limit",
                    lambda: len(compose_text(client)[1]["text"]) == TEXT_LIMIT and compose_text(client)[1], 20)
    # into the middle: Home, then ten to the right
    desk.display.key("ctrl+Home")
    desk.display.key(*["Right"] * 10)
    desk.display.type("XYZ")
    client.responsive()
    time.sleep(0.3)
    _, box = compose_text(client)
    desk.shot("compose-limit", client.wait_window(COMPOSE_TITLE)["rect"])
    check(box["text"] == full["text"], "typing at the limit changed the text: it ends %r" % box["text"][-12:])
    check(box["cursor"] == 10, "the cursor moved to %d" % box["cursor"])
    # a paste takes what fits: five copied, three free
    desk.display.key("ctrl+End", *["shift+Left"] * 5, "ctrl+c", "ctrl+Home", *["Right"] * 10,
                     "BackSpace", "BackSpace", "BackSpace", "ctrl+v")
    client.responsive()
    time.sleep(0.3)
    _, box = compose_text(client)
    expected = full["text"][:7] + "567" + full["text"][10:]
    check(box["text"] == expected, "the paste left %d characters, ending %r" % (len(box["text"]), box["text"][-12:]))
    check(box["cursor"] == 10, "after the paste the cursor is at %d" % box["cursor"])


def statistics_first_size(desk):
    client, main = signed_in(desk)
    table = wait_for("the statistics table with rows",
                     lambda: next((c for c in controls(client.main_window(), "CQuelm_MsgListCtrl") if c["rows"]), None))
    desk.shot("statistics", client.main_window()["rect"])
    visible = visible_rows(table)
    wanted = min(len(table["rows"]), 12)
    check(visible >= wanted, "the statistics table shows %d of %d rows at the first size" % (visible, len(table["rows"])))


def proxy_dialog(desk):
    proxy = Proxy(desk.work)
    proxy.start()
    try:
        client = desk.client(signed_in=False)
        login = client.wait_active(LOGIN_TITLE)
        client.click(control(login, name="1095"))
        dialog = client.wait_active(PROXY_TITLE)
        desk.shot("proxy", dialog["rect"])
        client.click(control(dialog, name="1088"))
        client.wait_window(cls="QComboBoxPrivateContainer", timeout=10)
        desk.display.key("Home", "Return")  # http(CONNET), the first of the sorted kinds
        dialog = wait_for("the kind picked", lambda: control(client.wait_window(PROXY_TITLE), name="1088")["text"]
                          == "http(CONNET)" and client.window(PROXY_TITLE), 5)
        client.type_into(PROXY_TITLE, named("1089"), "127.0.0.1")
        # a closed port first, then the proxy's
        closed = free_port()
        for port, answer in ((closed, "无法使用代理服务器"), (proxy.port, "可以使用代理服务器")):
            client.type_into(PROXY_TITLE, named("1091"), "")
            desk.display.key("ctrl+a")
            desk.display.type(str(port))
            desk.shot("proxy-typed", dialog["rect"])
            client.click(control(dialog, name="IDOK"))
            box = client.wait_window(cls="QMessageBox", timeout=20)
            desk.shot("proxy-test", box["rect"])
            texts = [c.get("text", "") for c in controls(box, "QLabel")]
            check(answer in texts, "the test of port %d said %r" % (port, texts))
            client.click(control(box, text="确定"))
            client.wait_gone(cls="QMessageBox")
            dialog = client.wait_window(PROXY_TITLE)
        client.click(control(dialog, text="确定"))
        client.wait_gone(PROXY_TITLE)
        # the saved proxy carries the sign-in
        client.click(control(type_sign_in(desk, client), name="1"))
        client.main_window()
        check(desk.service.host in proxy.logged(), "the sign-in did not go through the proxy")
    finally:
        proxy.stop()


def major_update(desk):
    service = desk.start_service(server_version="2.0.0.0")
    try:
        # signed in by hand: the sign-in hook would also close the update window
        client = desk.client(signed_in=False, service=service)
        client.click(control(type_sign_in(desk, client), name="1"))
        client.wait_window(UPDATE_TITLE, timeout=30)
        window = client.settled(UPDATE_TITLE)
        desk.shot("update", window["rect"])
        x, y, w, h = window["rect"]
        sw, sh = SCREEN
        check(abs(x + w / 2 - sw / 2) <= 2 and abs(y + h / 2 - sh / 2) <= 40,
              "the update window is off-centre at %r" % window["rect"])
        client.close_caption(window)
        wait_for("the program to end after the update window", lambda: not client.running(), 10)
    finally:
        service.stop()


def double_clicks_while_fetching(desk):
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    desk.service.fault("GetAllMessageListXml2", "delay", 2000)
    client.click(control(client.main_window(), text="接收", parent="CRecBoxDlg"), repeat=2)
    client.responsive()
    client.click(control(client.main_window(), text="发件箱"))
    inbox_list(client, parent="CSendBoxDlg")
    client.click(control(client.main_window(), text="刷新", parent="CSendBoxDlg"), repeat=2)
    client.responsive()
    client.click(control(client.main_window(), text="收件箱"))
    inbox_list(client, timeout=10)
    check(not client.windows(cls="QMessageBox"), "a message box came up: %r" % client.windows(cls="QMessageBox"))


def other_windows(desk):
    """The windows no other flow opens, each shot and closed by its caption's ×."""
    client = desk.client(signed_in=False)
    login = client.wait_active(LOGIN_TITLE)
    client.click(control(login, name="1084"))
    dialog = client.wait_active(PASSWORD_TITLE)
    desk.shot("change-password", dialog["rect"])
    client.close_caption(dialog)
    client.wait_gone(PASSWORD_TITLE)
    client.click(control(type_sign_in(desk, client), name="1"))
    client.main_window()
    show_page(client, MESSAGING)
    inbox_list(client)
    close_popup_if_any(client)
    client.click(control(client.main_window(), text="交互记录"))
    history = client.wait_active(HISTORY_TITLE, timeout=20)
    time.sleep(1)  # the page inside loads after the window shows
    desk.shot("history", client.settled(HISTORY_TITLE)["rect"])
    client.close_caption(history)
    client.wait_gone(HISTORY_TITLE)
    client.responsive()


def statistics_refresh_twice(desk):
    client, main = signed_in(desk)
    table = wait_for("the statistics table with rows",
                     lambda: next((c for c in controls(client.main_window(), "CQuelm_MsgListCtrl") if c["rows"]), None))
    for method in ("GetSRecordsByGidXml", "GetNMTPecrentByGid"):
        desk.service.fault(method, "delay", 1500)
    client.click(control(client.main_window(), text="刷新", parent="CMasterManageDlg"), repeat=2)
    client.responsive()
    check(not client.windows(cls="QMessageBox"), "a message box came up after a double click on 刷新")
    time.sleep(3.5)
    again = wait_for("the statistics table with rows",
                     lambda: next((c for c in controls(client.main_window(), "CQuelm_MsgListCtrl") if c["rows"]), None))
    check(len(again["rows"]) == len(table["rows"]),
          "the table has %d rows after two refreshes, %d before" % (len(again["rows"]), len(table["rows"])))


def reply_to_first_row(desk):
    """Signed in, the inbox's first row selected and 回复 pressed: the compose window is active."""
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    desk.display.click(center(inbox["rows"][0]["rects"][NAME_COLUMN]))
    wait_for("row 0 selected", lambda: inbox_list(client)["selected"] == 0, 5)
    client.click(control(client.main_window(), text="回复", parent="CRecBoxDlg"))
    client.wait_active(COMPOSE_TITLE)
    return client


def double_click_send(desk):
    client = reply_to_first_row(desk)
    text = "desktop %d" % time.time()
    client.type_into(COMPOSE_TITLE, text_box, text)
    desk.service.fault("NewMasterSendMsg", "delay", 1500)
    client.click(control(client.wait_window(COMPOSE_TITLE), text="发送"), repeat=2)
    client.responsive()
    wait_for("the sent text to clear", lambda: compose_text(client)[1]["text"] == "", 15)
    check(not client.windows(cls="QMessageBox"), "a message box came up after a double click on 发送")
    client.close_caption(client.settled(COMPOSE_TITLE))
    client.wait_gone(COMPOSE_TITLE)
    client.click(control(client.main_window(), text="发件箱"))

    def sent_rows():
        outbox = inbox_list(client, parent="CSendBoxDlg")
        return [r for r in outbox["rows"] if text in r["cells"][CONTENT_COLUMN]]
    wait_for("the sent message in the outbox", sent_rows, 15)
    check(len(sent_rows()) == 1, "a double click on 发送 sent %d messages" % len(sent_rows()))


def close_compose_mid_send(desk):
    client = reply_to_first_row(desk)
    client.type_into(COMPOSE_TITLE, text_box, "closed while sending")
    desk.service.fault("NewMasterSendMsg", "delay", 3000)
    client.click(control(client.wait_window(COMPOSE_TITLE), text="发送"))
    client.close_caption(client.settled(COMPOSE_TITLE))
    client.wait_gone(COMPOSE_TITLE)
    client.responsive()
    time.sleep(3)  # the send's answer comes to a closed window
    client.responsive()
    client.close_caption(client.main_window())
    client.click(control(client.wait_window(cls="QMessageBox", timeout=5), text="是"))
    wait_for("the program to end", lambda: not client.running(), 10)


def double_click_login(desk):
    desk.service.fault("NewMasterLogin", "delay", 1500)
    client = desk.client(signed_in=False)
    login = type_sign_in(desk, client)
    client.click(control(login, name="1"), repeat=2)
    client.responsive()
    client.main_window()
    check(len(client.windows(MAIN_TITLE, "CPondmereDlg")) == 1, "more than one main window")
    check(not client.windows(cls="QMessageBox"), "a message box came up after a double click on 登录")


def close_mid_fetch(desk):
    desk.service.fault("GetAllMessageListXml2", "delay", 4000)
    client, main = signed_in(desk)
    show_page(client, MESSAGING)
    time.sleep(0.5)
    client.close_caption(client.main_window())
    box = client.wait_window(cls="QMessageBox", timeout=5)
    client.click(control(box, text="是"))
    wait_for("the program to end while a fetch runs", lambda: not client.running(), 10)


def resize_to_minimum(desk):
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    main = client.main_window()
    wid = desk.display.xdotool("search", "--name", "^%s$" % MAIN_TITLE).split()
    check(wid, "xdotool finds no window named %s" % MAIN_TITLE)
    for w in wid:
        desk.display.xdotool("windowsize", w, 50, 50)
    client.responsive()
    time.sleep(0.5)
    main = client.main_window()
    desk.shot("main-minimum", main["rect"])
    x, y, w, h = main["rect"]
    ratio = main["ratio"]
    check(w >= round(600 * ratio) - 1 and h >= round(480 * ratio) - 1, "the main window shrank to %dx%d" % (w, h))
    client.close_caption(main)
    box = client.wait_window(cls="QMessageBox", timeout=5)
    client.click(control(box, text="是"))
    wait_for("the program to end", lambda: not client.running(), 10)


# name, flow, also at 150 %

SEARCH_TITLE = "搜索消息"
SEARCH_CONTENT_COLUMN = 4  # after the read, attachment, box and name columns


def search_window(desk):
    """Ctrl+F on the messaging page, a typed query, Enter; the found message opened by a double click."""
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    row = inbox["rows"][0]
    content = row["cells"][CONTENT_COLUMN]
    query = next((content[i:i + 3] for i in range(len(content) - 2)
                  if not any(ch.isspace() or ch in "…." for ch in content[i:i + 3])), None)
    check(query, "no three characters to search for in %r" % content)
    desk.display.key("ctrl+f")
    client.wait_active(SEARCH_TITLE)
    client.type_into(SEARCH_TITLE, named("searchText"), query)
    desk.display.key("Return")

    said = {}

    def found():
        window = client.wait_window(SEARCH_TITLE)
        said["status"] = control(window, name="searchStatus").get("text")
        rows = control(window, name="searchResults").get("rows") or []
        return rows if rows else None
    try:
        rows = wait_for("search results for %r" % query, found, 30)
    except Failure as e:
        raise Failure("%s; the window says %r" % (e, said.get("status"))) from e
    check(any(query in r["cells"][SEARCH_CONTENT_COLUMN] for r in rows),
          "no result shows %r in its content: %r" % (query, [r["cells"] for r in rows[:3]]))
    client.shot("search", client.settled(SEARCH_TITLE))
    hit = next(r for r in rows if query in r["cells"][SEARCH_CONTENT_COLUMN])
    desk.display.click(center(hit["rects"][SEARCH_CONTENT_COLUMN]), repeat=2)

    def view():
        views = controls(client.wait_window(SEARCH_TITLE), "CMsgContentDlg")
        return views[0] if views else None
    wait_for("the found message's view", view, 10)
    client.shot("search-message", client.settled(SEARCH_TITLE))


UPLOAD_TITLE = "上传附件"


def attachment_upload(desk):
    """添加附件 in a new message: the file chosen in the file dialog by typing its path, the upload window while
    the host takes it, then the attachment listed in the compose window."""
    client, inbox = open_inbox(desk)
    close_popup_if_any(client)
    client.click(control(client.main_window(), text="新建", parent="CRecBoxDlg"))
    client.wait_active(COMPOSE_TITLE)
    path = os.path.join(desk.work, "homework-%d.txt" % int(time.time()))
    with open(path, "wb") as f:
        f.write(b"homework\n" * 200000)
    desk.service.fault("upload", "delay", 2500)  # long enough to see the window
    client.click(control(client.settled(COMPOSE_TITLE), text="添加附件"))
    picker = client.wait_window(cls="QFileDialog", timeout=10)
    wait_for("the file dialog to take keys", lambda: client.window(cls="QFileDialog")["active"], 5)
    desk.display.type(path)
    desk.display.key("Return")
    upload = client.wait_window(UPLOAD_TITLE, "CUploadDlg", timeout=10)
    check(not client.window(cls="QFileDialog"), "the file dialog stayed open: %r" % picker["title"])
    desk.shot("upload", client.settled(UPLOAD_TITLE)["rect"])
    client.wait_gone(UPLOAD_TITLE, timeout=20)
    check(not client.windows(cls="QMessageBox"), "the upload ended with a message box")
    compose = client.settled(COMPOSE_TITLE)
    listed = control(compose, cls="CTipComboBox").get("text", "")
    check(os.path.basename(path) in listed, "the compose window lists %r, not the uploaded file" % listed)
    desk.shot("compose-attachment", compose["rect"])


FLOWS = [
    ("sign_in_by_typing", sign_in_by_typing, True),
    ("popup_closed_by_ok", popup_closed("确定"), True),
    ("popup_closed_by_view", popup_closed("查看"), False),
    ("popup_closed_by_caption", popup_closed("×"), False),
    ("page_switching", page_switching, True),
    ("reply_from_context_menu", reply_from_context_menu, True),
    ("open_messages", open_messages, True),
    ("compose_limit", compose_limit, False),
    ("statistics_first_size", statistics_first_size, True),
    ("proxy_dialog", proxy_dialog, True),
    ("major_update", major_update, True),
    ("double_clicks_while_fetching", double_clicks_while_fetching, False),
    ("other_windows", other_windows, True),
    ("statistics_refresh_twice", statistics_refresh_twice, False),
    ("double_click_send", double_click_send, False),
    ("double_click_login", double_click_login, False),
    ("close_mid_fetch", close_mid_fetch, False),
    ("close_compose_mid_send", close_compose_mid_send, False),
    ("resize_to_minimum", resize_to_minimum, False),
    ("search_window", search_window, True),
    ("attachment_upload", attachment_upload, True),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--hidpi", action="store_true", help="only the flows marked for 150 %%")
    parser.add_argument("flows", nargs="*")
    args = parser.parse_args()
    chosen = [f for f in FLOWS if (not args.flows or f[0] in args.flows) and (not args.hidpi or f[2])]
    desk = Desktop(args.bin, args.shots, args.scale)
    failed = []
    try:
        desk.start()
        for name, flow, _ in chosen:
            started = time.monotonic()
            try:
                flow(desk)
                print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
            except Exception as e:  # noqa: BLE001 - every failure is reported with its flow
                failed.append(name)
                desk.shot("failed-" + name)
                print("FAIL %s: %s" % (name, e), flush=True)
                if not isinstance(e, Failure):
                    traceback.print_exc()
                for c in desk.clients:
                    print("  windows: %s" % [(w["title"], w["class"]) for w in c.windows()])
                    print("  client output:\n" + c.output())
            finally:
                desk.end_flow()
    finally:
        desk.stop()
    print("%d of %d flows passed" % (len(chosen) - len(failed), len(chosen)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
