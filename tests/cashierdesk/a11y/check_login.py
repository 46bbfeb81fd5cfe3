#!/usr/bin/python3
"""Walks the cashier desk's login dialog through AT-SPI: the dialog "用户登录", its fields named by their labels and
filled with the saved login, the mode list, the two check boxes, the keypad's keys by their text and the buttons;
then presses "取消", after which the program must end (a cancelled login ends the program). The login itself and
the exit are walked by check_desk_day.py.

Run inside an X display and a D-Bus session with DUKAPO showing its login (see run_login_check.sh)."""
import sys
import time

import pyatspi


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
    buttons["取消"].queryAction().doAction(0)
    print("pressed 取消")
    return 0


if __name__ == "__main__":
    sys.exit(main())
