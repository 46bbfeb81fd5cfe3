#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Who includes whom in a source tree, read from the #include "..." lines (system includes <...> are not
// followed). Files are named by their path relative to the tree's root.
class TIncludeGraph {
public:
    // Reads every .h/.hpp/.cpp/.cc file under root's folders. A quoted include is looked up beside the including
    // file first, then anywhere in the tree by its path's tail (the targets put their folders on the include
    // path); one that is nowhere in the tree (generated files) is left out.
    static TIncludeGraph Read(const QString &root, const QStringList &folders);

    QStringList files() const { return includes_.keys(); }
    QStringList includesOf(const QString &file) const { return includes_.value(file); }

    // Cycles of includes, at least one through every ring of files that include each other, each as the files
    // along it with the first repeated at the end: {"a.h", "b.h", "a.h"} when a.h includes b.h and b.h a.h.
    QList<QStringList> cycles() const;

    // The shortest chain of includes from file to target ({file, ..., target}); empty when file never reaches it.
    QStringList chain(const QString &file, const QString &target) const;

private:
    QMap<QString, QStringList> includes_;
};

// A chain or cycle as "a.h -> b.h -> a.h".
QString ChainText(const QStringList &files);
