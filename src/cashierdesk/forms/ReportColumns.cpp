/*
 * Defines the fixed report tabs, each with a kind, a title and columns that carry a footer rule
 * and a format, and formats cell values for display. ReportTab finds a tab by indexing the list
 * with the kind's integer value, so the list must stay in the same order as TReportKind.
 */
#include "ReportColumns.h"

#include <QLocale>

namespace {

TReportColumn Column(const char *field, const QString &title, TReportFooter footer = TReportFooter::None,
                     TReportFormat format = TReportFormat::Plain) {
    // The field name is taken as Latin-1 text; the footer and format default to None and Plain.
    return {QString::fromLatin1(field), title, footer, format};
}

} // namespace

const QList<TReportTab> &ReportTabs() {
    using F = TReportFooter;
    const auto money = TReportFormat::Money;
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QList<TReportTab> tabs = {
        {TReportKind::Orders,
         QStringLiteral("订单统计"),
         {Column("billno", QStringLiteral("单号"), F::Caption),
          Column("billdate", QStringLiteral("订单日期"), F::Count), Column("tablenum", QStringLiteral("台号")),
          Column("qty", QStringLiteral("数量"), F::Sum), Column("amount", QStringLiteral("金额"), F::Sum, money),
          Column("paid", QStringLiteral("实收"), F::Sum, money), Column("username", QStringLiteral("点菜员")),
          Column("remark", QStringLiteral("备注"))}},
        {TReportKind::Dishes,
         QStringLiteral("单品统计"),
         {Column("foodname", QStringLiteral("菜名"), F::Caption), Column("price", QStringLiteral("单价")),
          Column("totalqty", QStringLiteral("数量"), F::Sum), Column("amount", QStringLiteral("合计"), F::Sum, money)}},
        {TReportKind::Waiters,
         QStringLiteral("点菜统计"),
         {Column("username", QStringLiteral("点菜员"), F::Caption), Column("totalqty", QStringLiteral("数量"), F::Sum),
          Column("total", QStringLiteral("合计"), F::Sum, money)}},
        {TReportKind::Days,
         QStringLiteral("营业统计"),
         {Column("bd", QStringLiteral("日期"), F::Caption), Column("totalqty", QStringLiteral("销售数量"), F::Sum),
          Column("sAmount", QStringLiteral("销售合计"), F::Sum, money)}},
        {TReportKind::Payments,
         QStringLiteral("收银记录"),
         {Column("userno", QStringLiteral("收银员"), F::Caption), Column("bd", QStringLiteral("收银时间")),
          Column("payval", QStringLiteral("收银金额"), F::Sum, money), Column("paytype", QStringLiteral("收银方式")),
          Column("payway", QStringLiteral("客户支付方式"))}},
    };
    return tabs;
}

const TReportTab &ReportTab(TReportKind kind) {
    // Indexes by the enum's value; a kind past the end of the list is out of range for at().
    return ReportTabs().at(int(kind));
}

QString FormatReportValue(const QVariant &value, TReportFormat format) {
    // Null shows as empty in every format.
    if (value.isNull())
        return {};
    if (format == TReportFormat::Money) {
        // Grouped thousands and two decimals, whatever the machine's locale.
        static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
        return grouped.toString(value.toDouble(), 'f', 2);
    }
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}
