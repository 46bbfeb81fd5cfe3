#!/usr/bin/python3
"""Walks the cashier desk's login dialog through AT-SPI: the dialog "用户登录", its fields named by their labels and
filled with the saved login, the mode list, the two check boxes, the keypad's keys by their text and the buttons.
Then, with the argument "cancel", presses "取消" (the program must end by itself); with "exit", presses "确定",
waits for the main window, presses "退出" and answers "是" to "是否退出系统？" (the program then runs its exit).

Run inside an X display and a D-Bus session with DUKAPO showing its login (see run_login_check.sh)."""
import sys
import time

import pyatspi
from gi.repository import GLib


def find_app(name, timeout=40):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                for node in walk(app):
                    if node.getRoleName() == "dialog" and node.name == "用户登录":
                        return app
        time.sleep(0.5)
    return None


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    if node is None or depth > 40:
        return out
    out.append(node)
    try:
        for child in node:
            walk(child, depth + 1, out)
    except Exception:
        pass
    return out


def wait_for(app, predicate, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = [n for n in walk(app) if predicate(n)]
        if found:
            return found[0]
        time.sleep(0.5)
    return None


def press(node):
    """Clicks a button. A click that opens a modal window (or runs the exit) answers only when that is over: the
    call then gives up waiting for its reply, which is fine, the click took place."""
    try:
        node.queryAction().doAction(0)
    except GLib.GError as error:
        print("     (no reply to the click: %s)" % error.message.split(":")[0])


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return None


def main():
    app = find_app("DUKAPO")
    if app is None:
        print("FAIL: no login dialog of DUKAPO on the accessibility bus")
        return 1
    nodes = walk(app)
    failures = []

    def expect(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    fields = {n.name: n for n in nodes if n.getRoleName() in ("text", "password text")}
    expect(text_of(fields.get("用户编号：")) == "8001", "field 用户编号： holds the saved account")
    expect("用户密码：" in fields, "password field 用户密码： " + repr(sorted(fields)))
    combos = [n for n in nodes if n.getRoleName() == "combo box"]
    expect(len(combos) == 1 and combos[0].name == "云服务模式", "mode list " + repr([c.name for c in combos]))
    boxes = {n.name for n in nodes if n.getRoleName() == "check box"}
    expect({"保存密码", "自动登录"} <= boxes, "check boxes " + repr(sorted(boxes)))
    # "大写" stays down while capitals are on: a toggle, which AT-SPI shows as a check box.
    buttons = {n.name: n for n in nodes if n.getRoleName() in ("push button", "toggle button", "check box")}
    for key in list("1234567890qwertyuiopasdfghjklzxcvbnm") + ["退格", "清空", "大写", "确定", "取消"]:
        expect(key in buttons, "button " + key)
    if "7" in buttons:
        extents = buttons["7"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        expect(extents.width >= 56 and extents.height >= 56, "key 7 large enough for a finger %s" % (extents,))
    if failures:
        print("%d failures" % len(failures))
        return 1
    if (sys.argv[1] if len(sys.argv) > 1 else "cancel") == "cancel":
        press(buttons["取消"])
        print("pressed 取消")
        return 0

    press(buttons["确定"])
    print("pressed 确定")
    # A new till fetches the shop's data first (pictures included), then the main window shows.
    main_window = wait_for(app, lambda n: n.getRoleName() == "frame" and n.name.startswith("青禾收银打印管理软件"), 90)
    expect(main_window is not None, "main window after the login")
    exit_button = main_window and wait_for(
        main_window, lambda n: n.getRoleName() == "push button" and n.name == "退出", 10)
    expect(bool(exit_button), "button 退出")
    if failures:
        return 1
    pyatspi.setTimeout(2000, 15000)
    press(exit_button)
    yes = wait_for(app, lambda n: n.getRoleName() == "push button" and n.name == "是", 20)
    question = wait_for(app, lambda n: n.name == "是否退出系统？" or text_of(n) == "是否退出系统？", 5)
    expect(yes is not None and question is not None, "question 是否退出系统？ with 是")
    if failures:
        return 1
    press(yes)
    print("answered 是")
    return 0


if __name__ == "__main__":
    sys.exit(main())
