#pragma once

#include "ReportFixture.h"
#include "frm_DlgReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// The report window shown offscreen over the fixture station, with the hands a cashier would use.
class ReportDialogTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        dialog = std::make_unique<TfrmDlgReport>();
        dialog->resize(1280, 800);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override { dialog.reset(); }

    QPushButton *button(const QString &text) const {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QComboBox *range() const { return dialog->findChild<QComboBox *>(); }
    QDateEdit *dateField(int i) const { return dialog->findChildren<QDateEdit *>().value(i); }
    QTabWidget *tabs() const { return dialog->findChild<QTabWidget *>(); }

    // Chooses the range as a finger would: the range box, then the two dates.
    void chooseHistory(const QDate &from, const QDate &to) {
        range()->setCurrentIndex(range()->findText(QStringLiteral("历史数据")));
        dateField(0)->setDate(from);
        dateField(1)->setDate(to);
    }
    // Clicks "查询" on a tab and waits for its grid.
    void query(TReportKind kind) {
        tabs()->setCurrentIndex(int(kind));
        QSignalSpy finished(dialog.get(), &TfrmDlgReport::queryFinished);
        QTest::mouseClick(button(QStringLiteral("查询")), Qt::LeftButton);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    }
    // Clicks a column title of a tab's grid.
    void clickTitle(TReportKind kind, int column) {
        QHeaderView *header = dialog->grid(kind)->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

    std::unique_ptr<TfrmDlgReport> dialog;
};
