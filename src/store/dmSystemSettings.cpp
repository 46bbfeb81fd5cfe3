/*
 * Loads and saves the settings-dialog values kept in t_system, making sure the table's single row
 * exists first. OpenSystemSettings maps the columns onto TSystemSettings, falling back where a
 * value is missing. SaveSystemSettings writes all seven columns back inside one transaction.
 */
#include "dmSystemSettings.h"

#include "dmPub.h"

#include <QSqlRecord>

namespace {

// The row of a new station; the same defaults as the database's own first row.
void AddSystemRowWhenMissing() {
    // The insert names only rowid, so every other column takes the table's default. The NOT EXISTS
    // guard means repeated calls add nothing.
    DmConn().Exec(QStringLiteral("INSERT INTO t_system(rowid) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM t_system)"));
}

// A NULL value also converts to 0, so both read as factor 2; a negative stored value passes
// through as it is.
int Factor(const QVariant &value) {
    const int factor = value.toInt();
    return factor == 0 ? 2 : factor;
}

} // namespace

TSystemSettings OpenSystemSettings() {
    AddSystemRowWhenMissing();
    QSqlQuery row = DmConn().Exec(QStringLiteral(
        "SELECT AUTOPRTBILL, AUTOPRTCOOKBILL, autorun, autoclean, cleanMins, fonthigh, fontwidth FROM t_system "
        "LIMIT 1"));
    TSystemSettings settings;
    // Should not happen after the insert; if it does, the struct defaults are returned.
    if (!row.next())
        return settings;
    settings.autoPrintBill = row.value(0).toInt() != 0;
    settings.autoPrintCookBill = row.value(1).toInt() != 0;
    settings.autoRun = row.value(2).toInt() != 0;
    settings.autoClean = row.value(3).toInt() != 0;
    // Only NULL falls back to the default of 10; a stored 0 is kept as 0.
    settings.cleanMins = row.value(4).isNull() ? settings.cleanMins : row.value(4).toInt();
    settings.fontHigh = Factor(row.value(5));
    settings.fontWidth = Factor(row.value(6));
    return settings;
}

void SaveSystemSettings(const TSystemSettings &settings) {
    // The row insert and the update share one transaction, so the update always finds a row. The
    // UPDATE has no WHERE clause, so every row of t_system receives the values.
    DmConn().Transaction([&settings] {
        AddSystemRowWhenMissing();
        DmConn().Exec(QStringLiteral("UPDATE t_system SET AUTOPRTBILL=:bill, AUTOPRTCOOKBILL=:cook, autorun=:autorun, "
                                     "autoclean=:autoclean, cleanMins=:cleanMins, fonthigh=:fonthigh, "
                                     "fontwidth=:fontwidth"),
                      {{QStringLiteral("bill"), int(settings.autoPrintBill)},
                       {QStringLiteral("cook"), int(settings.autoPrintCookBill)},
                       {QStringLiteral("autorun"), int(settings.autoRun)},
                       {QStringLiteral("autoclean"), int(settings.autoClean)},
                       {QStringLiteral("cleanMins"), settings.cleanMins},
                       {QStringLiteral("fonthigh"), settings.fontHigh},
                       {QStringLiteral("fontwidth"), settings.fontWidth}});
    });
}
