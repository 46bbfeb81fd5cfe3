#include "Spooler.h"

namespace {

// What a station has before a program installs the platform's spooler: no installed printer.
class TNoSpooler final : public ISpooler {
public:
    QStringList printerNames() override { return {}; }
    bool hasPrinter(const QString &) override { return false; }
    bool printText(const QString &, const QString &, const QString &, const QList<TSpoolerLine> &) override {
        return false;
    }
    bool printRaw(const QString &, const QString &, const QByteArray &) override { return false; }
};

TNoSpooler noSpooler;
ISpooler *installed = &noSpooler;

} // namespace

ISpooler &Spooler() {
    return *installed;
}

void SetSpooler(ISpooler *spooler) {
    installed = spooler ? spooler : &noSpooler;
}
