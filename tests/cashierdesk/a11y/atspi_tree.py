"""Small helpers over pyatspi for the cashier desk's checks: the nodes of a program and a press on a control."""
import pyatspi


def nodes_of(node, out=None, depth=0):
    """Every accessible below node (node first), depth first."""
    out = [] if out is None else out
    if node is None or depth > 40:
        return out
    out.append(node)
    try:
        for child in node:
            nodes_of(child, out, depth + 1)
    except Exception:
        pass
    return out


def app_nodes(name):
    """The nodes of the program registered under name; empty while it is not on the bus."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return nodes_of(app)
    return []


def press(node):
    node.queryAction().doAction(0)
