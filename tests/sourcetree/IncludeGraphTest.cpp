/*
 * Tests the include graph on small trees written to a temporary folder, then applies two rules to
 * the real source tree: no include cycles, and no layout file reaching the print-job header.
 * TSmallTree writes each file with a system include, its given quoted includes and an include of a
 * file that does not exist. The graph must ignore the system include and the missing file.
 * CycleTexts and LayoutsReachingThePrintJob turn the graph's answers into "a -> b" text, so a
 * failure names the files involved.
 */
#include "IncludeGraph.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList kTreeFolders{QStringLiteral("src"), QStringLiteral("tools"), QStringLiteral("tests")};
const QString kPrintJobHeader = QStringLiteral("src/printing/Unt_PrintBase.h");

// A layout is a function over plain bill and ticket data writing to a port: it never needs the print job.
QStringList LayoutsReachingThePrintJob(const TIncludeGraph &graph) {
    // A layout is any file under src/printing/ whose file name contains "Layout". For each one
    // that reaches the header, the shortest chain is reported.
    QStringList offences;
    for (const QString &file : graph.files()) {
        if (!file.startsWith(QStringLiteral("src/printing/")) ||
            !QFileInfo(file).fileName().contains(QStringLiteral("Layout")))
            continue;
        const QStringList chain = graph.chain(file, kPrintJobHeader);
        if (!chain.isEmpty())
            offences << ChainText(chain);
    }
    return offences;
}

// A small tree written file by file: path -> the files it includes.
class TSmallTree {
public:
    explicit TSmallTree(const QMap<QString, QStringList> &files) {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = dir_.filePath(it.key());
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // The angle-bracket include and generated.moc must add no edges. The cases' expected
            // cycles depend on that.
            file.write("#pragma once\n#include <QString>\n");
            for (const QString &include : it.value())
                file.write("#include \"" + include.toUtf8() + "\"\n");
            file.write("#include \"generated.moc\"\n");
        }
    }
    // Only the src folder is read, which is where every case places its files.
    TIncludeGraph graph() const { return TIncludeGraph::Read(dir_.path(), {QStringLiteral("src")}); }

private:
    QTemporaryDir dir_;
};

QStringList CycleTexts(const TIncludeGraph &graph) {
    QStringList texts;
    for (const QStringList &cycle : graph.cycles())
        texts << ChainText(cycle);
    return texts;
}

} // namespace

TEST(IncludeGraph, FindsEveryKindOfCycle) {
    struct Case {
        const char *what;
        QMap<QString, QStringList> files;
        QStringList cycles;
    };
    // The cases cover a two-file ring, a ring through a third file, a file including itself, a
    // diamond that must not be reported, and a ring written as "../" paths that resolve beside the
    // file. The main.cpp files include ring members but lie outside every cycle, so they must not
    // appear in the reported text.
    const Case cases[] = {
        {"each includes the other",
         {{"src/a/A.h", {"B.h"}}, {"src/b/B.h", {"A.h"}}, {"src/a/A.cpp", {"A.h"}}},
         {"src/a/A.h -> src/b/B.h -> src/a/A.h"}},
        {"through a third file",
         {{"src/A.h", {"B.h"}}, {"src/B.h", {"C.h"}}, {"src/C.h", {"A.h"}}, {"src/main.cpp", {"A.h", "C.h"}}},
         {"src/A.h -> src/B.h -> src/C.h -> src/A.h"}},
        {"itself", {{"src/A.h", {"A.h"}}}, {"src/A.h -> src/A.h"}},
        {"a diamond is no cycle",
         {{"src/A.h", {"B.h", "C.h"}}, {"src/B.h", {"D.h"}}, {"src/C.h", {"D.h"}}, {"src/D.h", {}}},
         {}},
        {"by a path beside the file",
         {{"src/x/A.h", {"../y/B.h"}}, {"src/y/B.h", {"../x/A.h"}}},
         {"src/x/A.h -> src/y/B.h -> src/x/A.h"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CycleTexts(TSmallTree(c.files).graph()), c.cycles);
    }
}

TEST(IncludeGraph, NamesTheLayoutThatReachesThePrintJob) {
    // BillLayouts.cpp reaches the header only through ReceiptColumns.h, so the expected chain has
    // three files. KitchenLayouts.cpp reaches only PosPort.h, and Unt_PrintBase.cpp is no layout.
    const TSmallTree tree({{"src/printing/Unt_PrintBase.h", {}},
                           {"src/printing/ReceiptColumns.h", {"Unt_PrintBase.h"}},
                           {"src/printing/BillLayouts.cpp", {"ReceiptColumns.h"}},
                           {"src/printing/KitchenLayouts.cpp", {"PosPort.h"}},
                           {"src/printing/PosPort.h", {}},
                           {"src/printing/Unt_PrintBase.cpp", {"Unt_PrintBase.h"}}});
    EXPECT_EQ(LayoutsReachingThePrintJob(tree.graph()),
              QStringList{"src/printing/BillLayouts.cpp -> src/printing/ReceiptColumns.h -> "
                          "src/printing/Unt_PrintBase.h"});
}

// No source file includes a file that includes it back, directly or through others.
TEST(SourceTree, NoIncludeCycles) {
    const TIncludeGraph graph = TIncludeGraph::Read(SourcePath({}), kTreeFolders);
    // With a wrong root the graph would be empty, and the cycle check would pass without reading
    // anything. This guard fails first.
    ASSERT_GT(graph.files().size(), 100) << "the source tree was not found";
    EXPECT_EQ(CycleTexts(graph), QStringList{});
}

TEST(SourceTree, LayoutsDoNotIncludeThePrintJob) {
    const TIncludeGraph graph = TIncludeGraph::Read(SourcePath({}), kTreeFolders);
    // Without this check, a renamed print-job header would let the layout rule pass with no files
    // reached.
    ASSERT_TRUE(graph.files().contains(kPrintJobHeader));
    EXPECT_EQ(LayoutsReachingThePrintJob(graph), QStringList{});
}
