/*
 * Builds a graph of quoted includes for a source tree and answers two questions about it: include
 * cycles, and the shortest include chain from one file to another. Read lists the source files
 * under the given folders by their paths relative to the root. It resolves each quoted include to
 * files of that list, trying the path beside the including file first and then any file whose path
 * ends with the include's path. cycles() and chain() only read the resulting map. A depth-first
 * walk finds the cycles and a breadth-first walk finds the chains.
 */
#include "IncludeGraph.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

const QStringList kSourcePatterns{QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp"),
                                  QStringLiteral("*.cc")};

QStringList QuotedIncludes(const QString &path) {
    // MultilineOption lets ^ match at each line start. Only double-quoted includes match;
    // angle-bracket includes are ignored.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QFile file(path);
    // A file that cannot be opened contributes no includes instead of failing the read.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    auto it = include.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

TIncludeGraph TIncludeGraph::Read(const QString &root, const QStringList &folders) {
    const QDir rootDir(root);
    QStringList all;
    for (const QString &folder : folders) {
        // Paths are kept relative to root, so they match the names that includes resolve to.
        QDirIterator it(rootDir.filePath(folder), kSourcePatterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << rootDir.relativeFilePath(it.next());
    }
    const QSet<QString> known(all.begin(), all.end());

    TIncludeGraph graph;
    for (const QString &file : all) {
        QStringList targets;
        const QString folder = QFileInfo(file).path();
        for (const QString &name : QuotedIncludes(rootDir.filePath(file))) {
            // cleanPath resolves ".." against the including file's folder. For example, "../y/B.h"
            // included from src/x/A.h becomes src/y/B.h.
            const QString beside = QDir::cleanPath(folder + QLatin1Char('/') + name);
            if (known.contains(beside)) {
                targets << beside;
                continue;
            }
            // Matching on a tail that starts with '/' keeps whole path parts apart. "B.h" matches
            // src/b/B.h, but not src/AB.h, because "/src/AB.h" does not end with "/B.h". Every
            // file that matches is added.
            const QString tail = QLatin1Char('/') + QDir::cleanPath(name);
            for (const QString &candidate : all)
                if ((QLatin1Char('/') + candidate).endsWith(tail))
                    targets << candidate;
        }
        // Two include lines naming the same file, or the same match reached both ways, collapse
        // into one edge.
        targets.removeDuplicates();
        graph.includes_.insert(file, targets);
    }
    return graph;
}

QList<QStringList> TIncludeGraph::cycles() const {
    // Depth-first walk; an include of a file that is still on the walk's path closes a cycle.
    enum class Mark { New, OnPath, Done };
    QMap<QString, Mark> marks;
    QStringList path;
    QList<QStringList> found;
    QSet<QString> seen; // one entry per cycle, whichever file it was entered from

    std::function<void(const QString &)> visit = [&](const QString &file) {
        marks[file] = Mark::OnPath;
        path << file;
        for (const QString &next : includes_.value(file)) {
            const Mark mark = marks.value(next, Mark::New);
            if (mark == Mark::New) {
                visit(next);
            } else if (mark == Mark::OnPath) {
                // The cycle runs from the first occurrence of next on the path to the current
                // file, and next is appended to close it. For a file that includes itself this
                // gives {"A.h", "A.h"}.
                QStringList cycle = path.mid(path.indexOf(next));
                QStringList key = cycle;
                // The key is the cycle's files sorted, so the same set of files is reported only
                // once, whichever of them the walk met first.
                key.sort();
                if (!seen.contains(key.join(QLatin1Char('\n')))) {
                    seen.insert(key.join(QLatin1Char('\n')));
                    found << (cycle << next);
                }
            }
        }
        path.removeLast();
        marks[file] = Mark::Done;
    };
    // QMap iterates in key order, so walks start from the alphabetically first file not yet
    // visited. That file also decides where a reported cycle begins.
    for (auto it = includes_.cbegin(); it != includes_.cend(); ++it)
        if (marks.value(it.key(), Mark::New) == Mark::New)
            visit(it.key());
    return found;
}

QStringList TIncludeGraph::chain(const QString &file, const QString &target) const {
    // Breadth first, so the chain shown is the shortest.
    QMap<QString, QString> cameFrom{{file, QString()}};
    QQueue<QString> queue;
    queue.enqueue(file);
    while (!queue.isEmpty()) {
        const QString current = queue.dequeue();
        if (current == target) {
            QStringList result;
            for (QString at = target; !at.isEmpty(); at = cameFrom.value(at))
                result.prepend(at);
            return result;
        }
        // A file not in the map has no includes, so it ends that branch. A target that is never
        // reached makes the function return an empty list.
        for (const QString &next : includes_.value(current))
            if (!cameFrom.contains(next)) {
                cameFrom.insert(next, current);
                queue.enqueue(next);
            }
    }
    return {};
}

QString ChainText(const QStringList &files) {
    return files.join(QStringLiteral(" -> "));
}
