#pragma once

#include "CloudFrame.h"
#include "CloudState.h"

#include <QJsonValue>
#include <QMap>

#include <vector>

enum class TEndpoint {
    Login, // "/login.php"
    Sync,  // "/syn.php"
};

// One request of the station, checked and decoded.
struct TActionCall {
    TSignedFrame frame;
    QMap<QString, QString> values; // the action's own keys, decoded
    QByteArray body;               // body of the form POST
    QString baseUrl;               // "http://host:port" the request was sent to
};

// The answer envelope: {"success":"1"|"0","msg":...,"data":...}.
struct TAnswer {
    bool ok = true;
    QString msg = QStringLiteral("成功");
    QJsonValue data = QJsonObject();
    QString shop;                // the shop the request was about, for the log
    bool percentEncoded = false; // bytes past ASCII go percent-encoded (for readers that decode the answer)

    static TAnswer refused(const QString &message);
    QByteArray toBytes() const;
    // Rows of a data array, or -1 when data is an object.
    int rows() const;
};

// One action of the station's index.
struct TAction {
    const char *name;
    TEndpoint endpoint;
    std::vector<const char *> keys; // the keys after "a", in order
    bool post = false;              // sent as a form POST
    bool plusIsSpace = false;       // values are form-encoded ("+" is a blank)
    bool encodedAnswer = false;     // the station percent-decodes the answer
    TAnswer (*handler)(TCloudState &, const TActionCall &) = nullptr;
};

// The action of that name at that endpoint, or null.
const TAction *FindAction(const QString &name, TEndpoint endpoint);

// The action's keys, decoded; refuses a request whose keys are missing, extra or out of order.
QMap<QString, QString> ReadActionKeys(const TAction &action, const TQueryItems &params);

// The text of refusals of the frame and of requests whose account does not belong to the shop.
extern const QString kBadSignature;
