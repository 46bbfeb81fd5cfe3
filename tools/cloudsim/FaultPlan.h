#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>
#include <random>
#include <vector>

// What can go wrong with an answer of the station's endpoints.
enum class TFaultKind {
    Delay,   // the answer comes late
    Http500, // HTTP status 500
    NonJson, // an HTML page instead of JSON
    Close,   // the connection is closed without an answer
};

// One fault, for a share of the requests (share, 0..1) or for the next `next` requests.
struct TFaultRule {
    TFaultKind kind = TFaultKind::Delay;
    int delayMs = 0;
    double share = 1.0;
    int next = 0; // > 0: only the next this many requests, whatever the share

    // {"kind":"delay","ms":500,"share":0.5} or {"kind":"close","next":2}; throws std::invalid_argument.
    static TFaultRule fromJson(const QJsonObject &json);
    // "delay:ms=500,share=0.5" or "close:next=2" (the option form); throws std::invalid_argument.
    static TFaultRule fromText(const QString &text);
    QJsonObject toJson() const;
};

QString FaultKindName(TFaultKind kind);

// What to do with one request.
struct TFaultDecision {
    int delayMs = 0;
    std::optional<TFaultKind> outcome; // Http500, NonJson or Close; none for a normal answer
};

// The faults in force, shared by every request thread.
class TFaultPlan {
public:
    explicit TFaultPlan(std::vector<TFaultRule> rules = {});

    void add(const TFaultRule &rule);
    void clear();
    QJsonArray toJson() const;
    // Draws the fault of the next request; rules for the next N requests count down and then end.
    TFaultDecision next();

private:
    mutable std::mutex mutex_;
    std::vector<TFaultRule> rules_;
    std::mt19937 random_{20240501};
};
