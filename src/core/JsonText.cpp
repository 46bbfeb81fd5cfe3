#include "JsonText.h"

#include <string_view>
#include <unordered_map>

namespace {

// Deep nesting in an answer would exhaust the stack; real answers are two or three levels deep.
constexpr int MaxDepth = 256;

class TJsonParser {
public:
    explicit TJsonParser(const QString &text) : s_(text) {}

    std::unique_ptr<TJsonValue> parseDocument() {
        auto value = std::make_unique<TJsonValue>();
        skipBlanks();
        if (!parseValue(*value, 0))
            return nullptr;
        skipBlanks();
        return pos_ == s_.size() ? std::move(value) : nullptr;
    }

private:
    bool parseValue(TJsonValue &out, int depth) {
        if (depth > MaxDepth || pos_ >= s_.size())
            return false;
        const QChar c = s_[pos_];
        if (c == QLatin1Char('{'))
            return parseObject(out, depth);
        if (c == QLatin1Char('['))
            return parseArray(out, depth);
        if (c == QLatin1Char('"')) {
            out.kind = TJsonValue::String;
            return parseString(out.scalar);
        }
        if (c == QLatin1Char('-') || c.isDigit())
            return parseNumber(out);
        for (const auto &[word, kind] : {std::pair{"true", TJsonValue::Bool}, std::pair{"false", TJsonValue::Bool},
                                         std::pair{"null", TJsonValue::Null}}) {
            const QLatin1String w(word);
            if (QStringView(s_).mid(pos_).startsWith(w)) {
                pos_ += w.size();
                out.kind = kind;
                out.scalar = kind == TJsonValue::Null ? QString() : QString(w);
                return true;
            }
        }
        return false;
    }

    bool parseObject(TJsonValue &out, int depth) {
        out.kind = TJsonValue::Object;
        ++pos_;
        skipBlanks();
        if (consume(QLatin1Char('}')))
            return true;
        for (;;) {
            skipBlanks();
            QString name;
            if (pos_ >= s_.size() || s_[pos_] != QLatin1Char('"') || !parseString(name))
                return false;
            skipBlanks();
            if (!consume(QLatin1Char(':')))
                return false;
            skipBlanks();
            TJsonValue value;
            if (!parseValue(value, depth + 1))
                return false;
            out.members.append({name, std::move(value)});
            skipBlanks();
            if (consume(QLatin1Char('}'))) {
                out.members.squeeze(); // the rows of a large answer keep no room to grow
                return true;
            }
            if (!consume(QLatin1Char(',')))
                return false;
        }
    }

    bool parseArray(TJsonValue &out, int depth) {
        out.kind = TJsonValue::Array;
        ++pos_;
        skipBlanks();
        if (consume(QLatin1Char(']')))
            return true;
        for (;;) {
            skipBlanks();
            TJsonValue value;
            if (!parseValue(value, depth + 1))
                return false;
            out.items.append(std::move(value));
            skipBlanks();
            if (consume(QLatin1Char(']')))
                return true;
            if (!consume(QLatin1Char(',')))
                return false;
        }
    }

    // Short texts repeat in every row of an answer (member names, dates, names, small numbers): each is kept once
    // and shared, so that an answer of many rows costs little more memory than its text.
    QString shared(qsizetype start, qsizetype length) {
        const QStringView view = QStringView(s_).mid(start, length);
        if (length > SharedTextMax)
            return view.toString();
        const std::u16string_view key(reinterpret_cast<const char16_t *>(view.utf16()), size_t(length));
        auto found = sharedTexts_.find(key);
        if (found == sharedTexts_.end())
            found = sharedTexts_.emplace(key, view.toString()).first;
        return found->second;
    }

    bool parseString(QString &out) {
        ++pos_; // opening quote
        // The common case, a text without escapes, is taken in one piece.
        const qsizetype start = pos_;
        while (pos_ < s_.size() && s_[pos_] != QLatin1Char('"') && s_[pos_] != QLatin1Char('\\') &&
               s_[pos_].unicode() >= 0x20)
            ++pos_;
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char('"')) {
            out = shared(start, pos_ - start);
            ++pos_;
            return true;
        }
        pos_ = start;
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_++];
            if (c == QLatin1Char('"'))
                return true;
            if (c.unicode() < 0x20)
                return false;
            if (c != QLatin1Char('\\')) {
                out.append(c);
                continue;
            }
            if (pos_ >= s_.size())
                return false;
            const QChar e = s_[pos_++];
            switch (e.unicode()) {
            case '"':
                out.append(QLatin1Char('"'));
                break;
            case '\\':
                out.append(QLatin1Char('\\'));
                break;
            case '/':
                out.append(QLatin1Char('/'));
                break;
            case 'b':
                out.append(QLatin1Char('\b'));
                break;
            case 'f':
                out.append(QLatin1Char('\f'));
                break;
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'u': {
                if (pos_ + 4 > s_.size())
                    return false;
                bool ok = false;
                const ushort unit = QStringView(s_).mid(pos_, 4).toUShort(&ok, 16);
                if (!ok)
                    return false;
                pos_ += 4;
                out.append(QChar(unit));
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool parseNumber(TJsonValue &out) {
        const qsizetype start = pos_;
        consume(QLatin1Char('-'));
        if (!digits())
            return false;
        if (consume(QLatin1Char('.')) && !digits())
            return false;
        if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('e') || s_[pos_] == QLatin1Char('E'))) {
            ++pos_;
            if (!consume(QLatin1Char('+')))
                consume(QLatin1Char('-'));
            if (!digits())
                return false;
        }
        out.kind = TJsonValue::Number;
        out.scalar = shared(start, pos_ - start);
        return true;
    }

    bool digits() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && s_[pos_].isDigit() && s_[pos_].unicode() < 0x80)
            ++pos_;
        return pos_ > start;
    }

    bool consume(QChar c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void skipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == QLatin1Char(' ') || s_[pos_] == QLatin1Char('\t') ||
                                    s_[pos_] == QLatin1Char('\n') || s_[pos_] == QLatin1Char('\r')))
            ++pos_;
    }

    static constexpr qsizetype SharedTextMax = 32;

    const QString &s_;
    qsizetype pos_ = 0;
    // Views into s_, which outlives the parse.
    std::unordered_map<std::u16string_view, QString> sharedTexts_;
};

// A string as it reads once its quotes are removed: an embedded quote was written as \" and leaves the backslash.
QString quotelessString(const QString &content) {
    if (!content.contains(QLatin1Char('"')))
        return content; // shared, not copied
    QString out = content;
    out.replace(QLatin1Char('"'), QLatin1Char('\\'));
    return out;
}

} // namespace

const TJsonValue *TJsonValue::member(const QString &name) const {
    if (kind != Object)
        return nullptr;
    for (const auto &m : members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

QString TJsonValue::textForm() const {
    switch (kind) {
    case Null:
        return QStringLiteral("null");
    case Bool:
    case Number:
        return scalar;
    case String:
        return quotelessString(scalar);
    case Array: {
        QStringList parts;
        for (const auto &item : items)
            parts.append(item.textForm());
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case Object: {
        QStringList parts;
        for (const auto &m : members)
            parts.append(quotelessString(m.first) + QLatin1Char(':') + m.second.textForm());
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    }
    return {};
}

std::unique_ptr<TJsonValue> ParseJson(const QString &text) {
    return TJsonParser(text).parseDocument();
}
