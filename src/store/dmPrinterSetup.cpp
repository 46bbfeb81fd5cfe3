/*
 * Reads and writes the shop's rows of t_Printer for the printer setup screen; each call runs
 * through DmConn().Exec on the calling thread's connection. Columns builds the named values shared
 * by AddPrinter and UpdatePrinter, which then add the shop (userno) or the row id. ShopPrinters
 * maps the rows back into TPrinterSetting in id order.
 */
#include "dmPrinterSetup.h"

#include "dmPub.h"

namespace {

// The keys match the placeholders of both the insert and the update. TPrinterRow's PageSize and
// Brand go to the pageSize and brand columns.
QVariantMap Columns(const TPrinterSetting &setting) {
    return {{QStringLiteral("PrintName"), setting.printer.PrintName},
            {QStringLiteral("Printer"), setting.printer.Printer},
            {QStringLiteral("Model"), setting.printer.Model},
            {QStringLiteral("pageSize"), setting.printer.PageSize},
            {QStringLiteral("brand"), setting.printer.Brand},
            {QStringLiteral("Remark"), setting.Remark}};
}

} // namespace

// Values 1 to 5 fill TPrinterRow in its member order, so the select list must keep that order.
QList<TPrinterSetting> ShopPrinters(const QString &admin) {
    QSqlQuery rows = DmConn().Exec(QStringLiteral("select id, PrintName, Printer, Model, brand, pageSize, Remark "
                                                  "from t_Printer where userno=:userno order by id asc"),
                                   {{QStringLiteral("userno"), admin}});
    QList<TPrinterSetting> printers;
    while (rows.next())
        printers.append({rows.value(0).toLongLong(),
                         {rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString(),
                          rows.value(4).toString(), rows.value(5).toString()},
                         rows.value(6).toString()});
    return printers;
}

// True as soon as one row matches; the name is compared as stored.
bool PrinterNameUsed(const QString &admin, const QString &printName) {
    return DmConn()
        .Exec(QStringLiteral("select id from t_Printer where userno=:userno and PrintName=:PrintName"),
              {{QStringLiteral("userno"), admin}, {QStringLiteral("PrintName"), printName}})
        .next();
}

// Returns the id the SQLite driver reports for the inserted row.
qint64 AddPrinter(const QString &admin, const TPrinterSetting &setting) {
    QVariantMap values = Columns(setting);
    values.insert(QStringLiteral("userno"), admin);
    return DmConn()
        .Exec(QStringLiteral("insert into t_Printer(userno, PrintName, Printer, Model, pageSize, brand, Remark) "
                             "values(:userno, :PrintName, :Printer, :Model, :pageSize, :brand, :Remark)"),
              values)
        .lastInsertId()
        .toLongLong();
}

// userno is not written, so a row keeps its shop. An id with no row changes nothing and raises no
// error.
void UpdatePrinter(const TPrinterSetting &setting) {
    QVariantMap values = Columns(setting);
    values.insert(QStringLiteral("id"), setting.id);
    DmConn().Exec(QStringLiteral("update t_Printer set PrintName=:PrintName, Printer=:Printer, Model=:Model, "
                                 "pageSize=:pageSize, brand=:brand, Remark=:Remark where id=:id"),
                  values);
}

// Deletes by id alone, whatever shop the row belongs to.
void DeletePrinter(qint64 id) {
    DmConn().Exec(QStringLiteral("delete from t_Printer where id=:id"), {{QStringLiteral("id"), id}});
}
