#!/usr/bin/python3
"""Walks the cashier desk's main window through AT-SPI and checks that the staff's controls are there by their
visible text: the toolbar buttons (exit named "退出"), the page tabs, the counters, the page buttons, the status
panes and the board entries (named by table, caption as description, with extents a pointer can press).

Run inside an X display and a D-Bus session with the window showing (see run_check.sh)."""
import sys
import time

import pyatspi
from atspi_tree import app_nodes


def wait_for_app(name, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        nodes = app_nodes(name)
        if nodes:
            return nodes
        time.sleep(0.5)
    return []


def main():
    nodes = wait_for_app(sys.argv[1] if len(sys.argv) > 1 else "cashierdesk_screens")
    if not nodes:
        print("FAIL: the program did not appear on the accessibility bus")
        return 1
    by_role = {}
    for node in nodes:
        by_role.setdefault(node.getRoleName(), []).append(node)
    names = {n.name for n in nodes}
    failures = []

    def expect(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    frames = [n.name for n in by_role.get("frame", [])]
    expect(any(f.startswith("青禾收银打印管理软件") for f in frames), "main window frame " + repr(frames))
    buttons = {n.name for n in by_role.get("push button", [])}
    for text in ["退出", "重新登录", "刷新数据", "收银", "打印", "修改订单", "会员管理", "业务报告", "系统设置", "全屏",
                 "计算器", "帮助", "上一页", "下一页"]:
        expect(text in buttons, "button " + text)
    tabs = {n.name for n in by_role.get("page tab", [])}
    for text in ["台桌信息", "新订单列表", "已打印订单列表", "已收款订单列表"]:
        expect(text in tabs, "page tab " + text)
    for prefix in ["房台总数：", "台桌总数：", "房间总数：", "空房总数：", "空桌总数：", "预订数量："]:
        expect(any(n.startswith(prefix) for n in names if n), "counter " + prefix)
    for pane in ["操作员：", "云服务模式", "当前网络畅通", "打印机"]:  # the printer pane: its first text or the check's result
        expect(any(pane in n for n in names if n), "status pane " + pane)

    cells = [n for n in nodes if n.getRoleName() in ("table cell", "list item")]
    board = [c for c in cells if c.name == "A01"]
    expect(len(board) == 1, "board entry A01")
    if board:
        cell = board[0]
        expect(cell.description == "已入座", "A01 caption as description " + repr(cell.description))
        extents = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        expect(extents.width > 40 and extents.height > 40, "A01 extents %s" % (extents,))
    expect(len([c for c in cells if c.name]) >= 30, "30 board entries (%d cells)" % len(cells))
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
