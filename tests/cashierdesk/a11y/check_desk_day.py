#!/usr/bin/python3
"""A day at the counter, through AT-SPI, with the real programs: the login dialog (saved login filled in) is
confirmed with "确定"; the main window shows the shop's 30 rooms and tables; the desk has started the print service
desk for its station; an order placed in the cloud shows on the board and in "新订单列表"; "退出" and "是" end the
desk, which stops the service desk and logs out.

Arguments: bin folder, station folder, cloud port."""
import os
import subprocess
import sys
import time

from atspi_tree import app_nodes, press

BIN, STATION, PORT = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def expect(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def desk_nodes():
    return app_nodes("DUKAPO")


def wait_for(find, seconds=40):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            found = find(desk_nodes())
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.5)
    return None


def named(role, name):
    return lambda nodes: next((n for n in nodes if n.getRoleName() == role and n.name == name), None)


def service_desks():
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") != os.path.join(BIN, "DUKAPOSVR"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as env:
                if f"DUKAPO_HOME={STATION}".encode() in env.read().split(b"\0"):
                    found.append(pid)
        except OSError:
            pass
    return found


def board_entry(name):
    return lambda nodes: next((n for n in nodes if n.getRoleName() in ("table cell", "list item") and n.name == name),
                              None)


ok = wait_for(named("push button", "确定"))
if expect(ok is not None, "login dialog with 确定"):
    press(ok)
expect(wait_for(lambda nodes: len([n for n in nodes if n.getRoleName() in ("table cell", "list item")]) >= 30),
       "main window with 30 board entries")
deadline = time.time() + 20
while not service_desks() and time.time() < deadline:
    time.sleep(0.5)
expect(len(service_desks()) == 1, "the desk started the service desk of its station")

order = subprocess.run([os.path.join(BIN, "cloudsim"), "order", "--url", f"http://127.0.0.1:{PORT}", "--table", "A07",
                        "--dish", "1001x2"], capture_output=True, text=True)
expect(order.returncode == 0, "order placed at A07")
entry = wait_for(lambda nodes: (lambda e: e if e and e.description != "4人空桌" else None)(board_entry("A07")(nodes)))
expect(entry is not None, "A07 shows its order: %r" % (entry.description if entry else None))

tab = wait_for(named("page tab", "新订单列表"))
if expect(tab is not None, "page tab 新订单列表"):
    press(tab)
row = wait_for(lambda nodes: next((n for n in nodes if n.getRoleName() == "table cell" and n.name == "A07"), None), 30)
expect(row is not None, "新订单列表 lists the order of A07")

exit_button = wait_for(named("push button", "退出"))
if expect(exit_button is not None, "toolbar button 退出"):
    press(exit_button)
yes = wait_for(named("push button", "是"))
if expect(yes is not None, "question 是否退出系统？ with 是"):
    press(yes)
deadline = time.time() + 60
while service_desks() and time.time() < deadline:
    time.sleep(0.5)
expect(not service_desks(), "the service desk has stopped")
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
