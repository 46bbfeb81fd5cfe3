/*
 * Parses, prints and applies fault rules for the simulated endpoints. Both the JSON form and the
 * "kind:key=value,…" option text end in fromJson, so every rule passes the same checks in Checked.
 * TFaultPlan keeps its rules under one mutex because request threads call next() on a shared plan
 * while add, clear and toJson may run alongside.
 */
#include "FaultPlan.h"

#include <QStringList>

#include <stdexcept>

namespace {

// Read both ways: KindNamed parses with it and FaultKindName prints with it.
const std::pair<TFaultKind, const char *> kKindNames[] = {
    {TFaultKind::Delay, "delay"},
    {TFaultKind::Http500, "http500"},
    {TFaultKind::NonJson, "nonjson"},
    {TFaultKind::Close, "close"},
};

TFaultKind KindNamed(const QString &name) {
    for (const auto &[kind, text] : kKindNames) {
        if (name == QLatin1String(text))
            return kind;
    }
    throw std::invalid_argument("unknown fault kind '" + name.toStdString() + "' (delay, http500, nonjson, close)");
}

TFaultRule Checked(TFaultRule rule) {
    if (rule.share < 0 || rule.share > 1)
        throw std::invalid_argument("share must lie between 0 and 1");
    if (rule.next < 0 || rule.delayMs < 0)
        throw std::invalid_argument("next and ms must not be negative");
    // A delay of 0 ms is refused, since it would change nothing.
    if (rule.kind == TFaultKind::Delay && rule.delayMs == 0)
        throw std::invalid_argument("a delay needs ms");
    return rule;
}

} // namespace

QString FaultKindName(TFaultKind kind) {
    for (const auto &[known, text] : kKindNames) {
        if (known == kind)
            return QString::fromLatin1(text);
    }
    return {};
}

TFaultRule TFaultRule::fromJson(const QJsonObject &json) {
    TFaultRule rule;
    rule.kind = KindNamed(json.value(QStringLiteral("kind")).toString());
    rule.delayMs = json.value(QStringLiteral("ms")).toInt();
    rule.share = json.value(QStringLiteral("share")).toDouble(1.0);
    rule.next = json.value(QStringLiteral("next")).toInt();
    return Checked(rule);
}

TFaultRule TFaultRule::fromText(const QString &text) {
    const QString kind = text.section(QLatin1Char(':'), 0, 0);
    QJsonObject json{{QStringLiteral("kind"), kind}};
    const QString settings = text.section(QLatin1Char(':'), 1);
    // Values must be numbers: "close:next=2" becomes {"kind":"close","next":2}, and a kind without
    // a colon has no settings and keeps share 1.0.
    for (const QString &setting : settings.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = setting.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const double value = setting.section(QLatin1Char('='), 1).toDouble(&ok);
        if (!ok || (key != QLatin1String("ms") && key != QLatin1String("share") && key != QLatin1String("next")))
            throw std::invalid_argument("bad fault setting '" + setting.toStdString() + "' (ms=, share=, next=)");
        json.insert(key, value);
    }
    return fromJson(json);
}

QJsonObject TFaultRule::toJson() const {
    QJsonObject json{{QStringLiteral("kind"), FaultKindName(kind)}};
    if (kind == TFaultKind::Delay)
        json.insert(QStringLiteral("ms"), delayMs);
    // A counted rule writes its remaining count instead of the share, because next() ignores the
    // share while the count is above 0.
    if (next > 0)
        json.insert(QStringLiteral("next"), next);
    else
        json.insert(QStringLiteral("share"), share);
    return json;
}

TFaultPlan::TFaultPlan(std::vector<TFaultRule> rules) : rules_(std::move(rules)) {}

void TFaultPlan::add(const TFaultRule &rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(rule);
}

void TFaultPlan::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

QJsonArray TFaultPlan::toJson() const {
    std::lock_guard lock(mutex_);
    QJsonArray rules;
    for (const TFaultRule &rule : rules_)
        rules.append(rule.toJson());
    return rules;
}

TFaultDecision TFaultPlan::next() {
    std::lock_guard lock(mutex_);
    TFaultDecision decision;
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    for (auto rule = rules_.begin(); rule != rules_.end();) {
        // Counted rules hit without a draw. The delays of all hitting rules add up (200 and 300
        // give 500 ms), but only the first hitting non-delay rule in list order sets the outcome.
        const bool hits = rule->next > 0 || draw(random_) < rule->share;
        if (hits && rule->kind == TFaultKind::Delay)
            decision.delayMs += rule->delayMs;
        else if (hits && !decision.outcome)
            decision.outcome = rule->kind;
        // Counted rules always hit, so each call counts them down: next=2 serves two requests and
        // is erased before the third.
        if (rule->next > 0 && --rule->next == 0)
            rule = rules_.erase(rule);
        else
            ++rule;
    }
    return decision;
}
