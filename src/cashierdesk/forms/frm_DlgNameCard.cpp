/*
 * Edits the members through TMasterDataEditor. Layout builds both the form and the grid from the
 * MemberFields table, and only "level" gets the fixed Levels choices. The constructor gives a new
 * member a generated name, the level "新会员" and 100 points. It also refuses to save any member
 * whose number is not a mobile number.
 */
#include "frm_DlgNameCard.h"

#include "Prompts.h"
#include "utFunctions.h"

#include <QRandomGenerator>

namespace {

struct TMemberField {
    const char *field;
    const char *label; // the form's label; the grid's title is the label without its colon
    TFormField::TKind kind;
};

const TMemberField MemberFields[] = {
    {"custname", "会员名称：", TFormField::TKind::Line}, {"custno", "会员号码：", TFormField::TKind::Line},
    {"points", "会员积分：", TFormField::TKind::Number}, {"joindate", "入会日期：", TFormField::TKind::Date},
    {"post", "会员职务：", TFormField::TKind::Line},     {"level", "会员级别：", TFormField::TKind::Choice},
    {"address", "联系信息：", TFormField::TKind::Line},  {"company", "公司名称：", TFormField::TKind::Line},
};

// The empty last entry lets a member have no level.
const QStringList Levels = {QStringLiteral("新会员"),   QStringLiteral("免费会员"), QStringLiteral("铁牌会员"),
                            QStringLiteral("铜牌会员"), QStringLiteral("银牌会员"), QStringLiteral("金牌会员"),
                            QStringLiteral("铂金会员"), QStringLiteral("钻石会员"), QString()};

TEditorLayout Layout() {
    TEditorLayout layout;
    layout.caption = QStringLiteral("会员管理");
    layout.header = QStringLiteral("会员管理");
    layout.table = TMasterTable::Members;
    for (const TMemberField &member : MemberFields) {
        const QString field = QLatin1String(member.field);
        const QString label = QString::fromUtf8(member.label);
        layout.form.append({field, label, member.kind, field == QLatin1String("level") ? Levels : QStringList(), {}});
        // chopped(1) drops the last character, the full-width colon, so "会员名称：" becomes the grid
        // title "会员名称".
        layout.grid.append({field, label.chopped(1), {}});
    }
    layout.commands = RecordEditorCommands();
    layout.deleteQuestion = QStringLiteral("是否删除当前记录？");
    layout.cancelQuestion = QStringLiteral("是否确定取消当前操作？");
    return layout;
}

} // namespace

TfrmDlgNameCard::TfrmDlgNameCard(QWidget *parent) : TMasterDataEditor(Layout(), parent) {
    dataSet()->newRow = [] {
        return QVariantMap{
            {QStringLiteral("custname"), QStringLiteral("会员%1").arg(QRandomGenerator::global()->bounded(1000, 9999))},
            {QStringLiteral("level"), QStringLiteral("新会员")},
            {QStringLiteral("points"), 100}};
    };
    // Returning false stops the save and moves focus to the member number field so it can be
    // corrected.
    dataSet()->beforePost = [this](QVariantMap &values) {
        if (IsMobileNo(values.value(QStringLiteral("custno")).toString()))
            return true;
        ShowMsgBox(QStringLiteral("会员号码必须为正确的手机号码！"), QStringLiteral("提示"), MsgBox::OK);
        field(QStringLiteral("custno"))->setFocus();
        return false;
    };
    resize(1150, 720);
}
