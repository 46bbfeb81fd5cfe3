/*
 * Turns "cloudsim <command> [options]" into one HTTP request against a running cloudsim's admin
 * endpoints. The Commands table pairs each command word with its help text, its options and a
 * builder that reads the parsed options into a method, a path and a JSON body. RunAdminCommand
 * finds the word and parses the remaining arguments with that command's options plus --url. It
 * then sends the request with httplib and turns the answer into an exit code. Options that are not
 * given are left out of the body, so the server applies its own defaults.
 */
#include "AdminCommands.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <httplib.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Used as the default of --url, which every command accepts.
const QString kDefaultUrl = QStringLiteral("http://127.0.0.1:8086");

// What one command sends: method is "POST" or "GET", and path may carry a query string.
struct TAdminRequest {
    std::string method;
    std::string path;
    QJsonObject body;
};

// "1001", "1001x2", "1011x1@3", "1007x2:加辣": dish id, quantity, portion (1 = the first), wish.
QJsonObject DishOfText(const QString &text) {
    // The captures are the ID, then optional x-quantity, @portion and :wish in that order;
    // "1007x2@3:加辣" gives foodno 1007, qty 2, portion 3 and wish 加辣, while a bare "1001" sends
    // only foodno.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:x(\\d+))?(?:@(\\d+))?(?::(.+))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw std::invalid_argument("bad --dish " + text.toStdString() + " (ID[xQTY][@PORTION][:WISH])");
    QJsonObject dish{{QStringLiteral("foodno"), match.captured(1).toLongLong()}};
    // Uncaptured groups are left out instead of being sent as zero, so the server's defaults of
    // qty 1 and portion 1 apply.
    if (match.hasCaptured(2))
        dish.insert(QStringLiteral("qty"), match.captured(2).toInt());
    if (match.hasCaptured(3))
        dish.insert(QStringLiteral("portion"), match.captured(3).toInt());
    if (match.hasCaptured(4))
        dish.insert(QStringLiteral("wish"), match.captured(4));
    return dish;
}

void CopyIfSet(const QCommandLineParser &parser, QJsonObject &body, const QString &option, const QString &member) {
    if (parser.isSet(option))
        body.insert(member, parser.value(option));
}

TAdminRequest OrderRequest(const QCommandLineParser &parser) {
    // table is always sent, as an empty string when --table is missing, and the server then
    // refuses the order.
    QJsonObject body{{QStringLiteral("table"), parser.value(QStringLiteral("table"))}};
    QJsonArray dishes;
    for (const QString &text : parser.values(QStringLiteral("dish")))
        dishes.append(DishOfText(text));
    // dishes is sent even when no --dish was given; the server refuses the empty list.
    body.insert(QStringLiteral("dishes"), dishes);
    for (const char *name : {"shop", "waiter", "serving", "remark"})
        CopyIfSet(parser, body, QLatin1String(name), QLatin1String(name));
    return {"POST", "/admin/order", body};
}

TAdminRequest FaultRequest(const QCommandLineParser &parser) {
    QJsonObject body{{QStringLiteral("kind"), parser.value(QStringLiteral("kind"))}};
    for (const char *name : {"ms", "share", "next"}) {
        // Numbers are sent as JSON doubles, and text that is not a number becomes 0.
        if (parser.isSet(QLatin1String(name)))
            body.insert(QLatin1String(name), parser.value(QLatin1String(name)).toDouble());
    }
    return {"POST", "/admin/fault", body};
}

TAdminRequest StateRequest(const QCommandLineParser &parser) {
    QUrlQuery query;
    if (parser.isSet(QStringLiteral("shop")))
        query.addQueryItem(QStringLiteral("shop"), parser.value(QStringLiteral("shop")));
    // Without --shop the path is plain /admin/state, which the server reads as all shops.
    const QString path = QStringLiteral("/admin/state") +
                         (query.isEmpty() ? QString() : QLatin1Char('?') + query.toString(QUrl::FullyEncoded));
    // The empty body is never sent, because RunAdminCommand sends a body only with POST.
    return {"GET", path.toStdString(), {}};
}

TAdminRequest AccountRequest(const QCommandLineParser &parser) {
    QJsonObject body;
    for (const char *name : {"shop", "userno", "username", "password", "nickname"})
        CopyIfSet(parser, body, QLatin1String(name), QLatin1String(name));
    return {"POST", "/admin/account", body};
}

// request builds the command's TAdminRequest from the options parsed for it.
struct TCommand {
    const char *word;
    const char *description;
    QList<QCommandLineOption> options;
    TAdminRequest (*request)(const QCommandLineParser &);
};

// The list is rebuilt on each call; IsAdminCommand and RunAdminCommand both walk it in order, so
// they accept the same words.
QList<TCommand> Commands() {
    // Every option takes a value; the third argument only names that value in the help text.
    const auto option = [](const char *name, const char *help, const char *value = "value") {
        return QCommandLineOption(QLatin1String(name), QString::fromUtf8(help), QLatin1String(value));
    };
    return {
        {"order",
         "Places an order as the companion app would.",
         {option("table", "Room or table name."), option("dish", "ID[xQTY][@PORTION][:WISH], repeatable.", "dish"),
          option("serving", "Serving time: 叫上 or HH:mm."), option("remark", "Remark of the order."),
          option("shop", "Shop account (default: the first shop)."), option("waiter", "Account of the waiter.")},
         OrderRequest},
        {"fault",
         "Adds a fault (kind none clears them all).",
         {option("kind", "delay, http500, nonjson, close or none."), option("ms", "Delay in ms."),
          option("share", "Share of requests, 0..1."), option("next", "Only the next N requests.")},
         FaultRequest},
        {"state",
         "Prints the orders, dishes and payments.",
         {option("shop", "Shop account (default: all).")},
         StateRequest},
        {"account",
         "Adds an account, or a shop with its owner account.",
         {option("shop", "Shop account."), option("userno", "Account number."), option("username", "Name."),
          option("password", "Password."), option("nickname", "Shop name, for a new shop.")},
         AccountRequest},
    };
}

} // namespace

bool IsAdminCommand(const QString &word) {
    for (const TCommand &command : Commands()) {
        if (word == QLatin1String(command.word))
            return true;
    }
    return false;
}

int RunAdminCommand(const QStringList &arguments) {
    for (const TCommand &command : Commands()) {
        // The command word is expected as the second argument, right after the program name.
        if (arguments.value(1) != QLatin1String(command.word))
            continue;
        QCommandLineParser parser;
        parser.setApplicationDescription(QString::fromUtf8(command.description));
        parser.addHelpOption();
        parser.addOption({QStringLiteral("url"), QStringLiteral("Address of the running cloudsim."),
                          QStringLiteral("url"), kDefaultUrl});
        parser.addOptions(command.options);
        QStringList withoutWord = arguments;
        // The word is removed so that the parser sees the program name followed only by options.
        withoutWord.removeAt(1);
        try {
            // A parse error, such as an unknown option, becomes exit status 2 through the catch
            // below.
            if (!parser.parse(withoutWord))
                throw std::invalid_argument(parser.errorText().toStdString());
            // showHelp prints the help and ends the process with status 0.
            if (parser.isSet(QStringLiteral("help")))
                parser.showHelp(0);
            const TAdminRequest request = command.request(parser);
            httplib::Client client(parser.value(QStringLiteral("url")).toStdString());
            // For a GET the body is built but not used.
            const std::string body = QJsonDocument(request.body).toJson(QJsonDocument::Compact).toStdString();
            const httplib::Result result = request.method == "POST"
                                               ? client.Post(request.path, body, "application/json")
                                               : client.Get(request.path);
            // An empty Result means no HTTP answer at all; an answer with an error status still
            // reaches the success check below.
            if (!result)
                throw std::runtime_error("no answer from " + parser.value(QStringLiteral("url")).toStdString() + ": " +
                                         httplib::to_string(result.error()));
            std::printf("%s\n", result->body.c_str());
            const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
            // Exit 0 only when success is the string "1"; a refusal, or a body that is not a JSON
            // object, gives 1.
            return answer.value(QLatin1String("success")).toString() == QLatin1String("1") ? 0 : 1;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "cloudsim %s: %s\n", command.word, error.what());
            return 2;
        }
    }
    // An unknown command word also ends with status 2.
    return 2;
}
