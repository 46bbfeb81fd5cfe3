/*
 * Checks a JSON text once and then reads it without copying. TJsonChecker validates the whole text
 * in one recursive pass, returning TJsonSpan views into it and optionally an outline of the root
 * object's members and of the items of arrays directly inside the root. The walkers (TJsonMembers,
 * TJsonItems, member, textForm) then skip over spans with helpers that do no bounds checks. They
 * assume the checker accepted the text, so only spans from ReadJson, or parts of them, may be
 * walked. Every span points into the caller's text, which must outlive it.
 */
#include "JsonText.h"

namespace {

// Deep nesting in an answer would exhaust the stack; real answers are two or three levels deep.
constexpr int MaxDepth = 256;

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Checks one JSON text in a single pass and tells the kind of its value.
class TJsonChecker {
public:
    TJsonChecker(QStringView text, TJsonOutline *outline) : s_(text), outline_(outline) {}

    // Blanks are allowed before and after the root, but anything else after it fails the whole
    // text, as in "{} x". On failure the outline is reset so no partly filled members remain.
    TJsonSpan document() {
        skipBlanks();
        const TJsonSpan root = span(0);
        skipBlanks();
        if (!root.isValid() || pos_ != s_.size()) {
            if (outline_)
                *outline_ = {};
            return {};
        }
        return root;
    }

private:
    TJsonSpan span(int depth) {
        const qsizetype start = pos_;
        // This is reset for each value, so a string's span records only its own escapes.
        escaped_ = false;
        const TJsonSpan::Kind kind = value(depth);
        return {kind, s_.mid(start, pos_ - start), escaped_};
    }

    TJsonSpan::Kind value(int depth) {
        // Past MaxDepth, or at the end of the text, the value is invalid; this limit is what stops
        // the recursion through object and array.
        if (depth > MaxDepth || pos_ >= s_.size())
            return TJsonSpan::Invalid;
        const QChar c = s_[pos_];
        if (c == u'{')
            return object(depth) ? TJsonSpan::Object : TJsonSpan::Invalid;
        if (c == u'[')
            return array(depth) ? TJsonSpan::Array : TJsonSpan::Invalid;
        if (c == u'"')
            return string() ? TJsonSpan::String : TJsonSpan::Invalid;
        if (c == u'-' || IsDigit(c))
            return number() ? TJsonSpan::Number : TJsonSpan::Invalid;
        // Literals match as prefixes and the caller judges what follows. For example, "[truex]"
        // stops after "true", and the leftover "x" fails the array.
        for (const auto &[word, kind] : {std::pair{u"true", TJsonSpan::Bool}, std::pair{u"false", TJsonSpan::Bool},
                                         std::pair{u"null", TJsonSpan::Null}}) {
            const QStringView w(word);
            if (s_.mid(pos_).startsWith(w)) {
                pos_ += w.size();
                return kind;
            }
        }
        return TJsonSpan::Invalid;
    }

    bool object(int depth) {
        ++pos_;
        skipBlanks();
        if (consume(u'}'))
            return true;
        for (;;) {
            skipBlanks();
            // Member names must be strings; their span is checked like any other value.
            if (pos_ >= s_.size() || s_[pos_] != u'"')
                return false;
            const TJsonSpan name = span(depth + 1);
            if (!name.isValid())
                return false;
            skipBlanks();
            if (!consume(u':'))
                return false;
            skipBlanks();
            const TJsonSpan member = span(depth + 1);
            if (!member.isValid())
                return false;
            // Only the root object's members go into the outline.
            if (depth == 0 && outline_)
                outline_->members.append({name, member});
            skipBlanks();
            if (consume(u'}'))
                return true;
            if (!consume(u','))
                return false;
        }
    }

    bool array(int depth) {
        ++pos_;
        skipBlanks();
        if (consume(u']'))
            return true;
        for (;;) {
            skipBlanks();
            const TJsonSpan item = span(depth + 1);
            if (!item.isValid())
                return false;
            // Items of arrays one level inside the root go into the outline; in {"rows":[1,2]}
            // these are 1 and 2.
            if (depth == 1 && outline_)
                outline_->nestedItems.append(item);
            skipBlanks();
            if (consume(u']'))
                return true;
            if (!consume(u','))
                return false;
        }
    }

    bool string() {
        ++pos_; // opening quote
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_++];
            if (c == u'"')
                return true;
            // A raw control character below 0x20 must be escaped, so one inside a string fails the
            // text.
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\')
                continue;
            escaped_ = true;
            if (pos_ >= s_.size())
                return false;
            const QChar e = s_[pos_++];
            if (e == u'u') {
                for (int i = 0; i < 4; ++i, ++pos_)
                    if (pos_ >= s_.size() || !IsHexDigit(s_[pos_]))
                        return false;
            } else if (!QStringView(u"\"\\/bfnrt").contains(e)) {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool number() {
        // A number is an optional minus, at least one digit, an optional fraction with digits and
        // an optional exponent with an optional sign. So "-", "1." and "1e" fail, while "-1.5E+3"
        // passes.
        consume(u'-');
        if (!digits())
            return false;
        if (consume(u'.') && !digits())
            return false;
        if (consume(u'e') || consume(u'E')) {
            if (!consume(u'+'))
                consume(u'-');
            if (!digits())
                return false;
        }
        return true;
    }

    bool digits() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && IsDigit(s_[pos_]))
            ++pos_;
        return pos_ > start;
    }

    bool consume(char16_t c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void skipBlanks() {
        while (pos_ < s_.size() && IsBlank(s_[pos_]))
            ++pos_;
    }

    QStringView s_;
    TJsonOutline *outline_;
    qsizetype pos_ = 0;
    bool escaped_ = false; // the last string read has an escape
};

// Walking a text that TJsonChecker accepted: every value is known to be well formed, so it is only skipped.
void SkipBlanks(QStringView s, qsizetype &pos) {
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
}

// From the quote that opens a string to after the one that closes it; true when it holds an escape.
bool SkipString(QStringView s, qsizetype &pos) {
    bool escaped = false;
    // There is no bounds check because the checker guaranteed a closing quote. The inner ++pos
    // steps over the escaped character, so \" does not end the string.
    for (++pos; s[pos] != u'"'; ++pos)
        if (s[pos] == u'\\') {
            escaped = true;
            ++pos;
        }
    ++pos;
    return escaped;
}

TJsonSpan SkipValue(QStringView s, qsizetype &pos) {
    const qsizetype start = pos;
    const QChar c = s[pos];
    TJsonSpan::Kind kind;
    bool escaped = false;
    if (c == u'"') {
        kind = TJsonSpan::String;
        escaped = SkipString(s, pos);
    } else if (c == u'{' || c == u'[') {
        kind = c == u'{' ? TJsonSpan::Object : TJsonSpan::Array;
        // Brackets of both kinds are counted, and strings are skipped whole so brackets inside
        // them do not count. For example, {"a":"}"} ends after its last brace, not at the one
        // inside the string.
        int depth = 0;
        do {
            const QChar d = s[pos];
            if (d == u'"') {
                SkipString(s, pos);
                continue;
            }
            if (d == u'{' || d == u'[')
                ++depth;
            else if (d == u'}' || d == u']')
                --depth;
            ++pos;
        } while (depth > 0);
    } else {
        // Scalars are told apart by their first character and end at a comma, a closing bracket or
        // a blank.
        kind = c == u't' || c == u'f' ? TJsonSpan::Bool : c == u'n' ? TJsonSpan::Null : TJsonSpan::Number;
        while (pos < s.size() && s[pos] != u',' && s[pos] != u']' && s[pos] != u'}' && !IsBlank(s[pos]))
            ++pos;
    }
    return {kind, s.mid(start, pos - start), escaped};
}

// Between two items: blanks, then the comma or the closing bracket. False at the closing bracket.
bool NextItem(QStringView s, qsizetype &pos) {
    // pos is just past the opening bracket or the previous value. In "[ ]" this finds "]" and
    // returns false; in "[1, 2]", after "1", it steps over the comma and the blank.
    SkipBlanks(s, pos);
    if (s[pos] == u',')
        ++pos;
    SkipBlanks(s, pos);
    return s[pos] != u'}' && s[pos] != u']';
}

// The content of a string (its raw text with the quotes), escapes decoded, appended to out.
void AppendDecoded(QStringView raw, QString &out) {
    // The quotes are dropped; escapes are known to be well formed, so no checks are needed.
    const QStringView content = raw.mid(1, raw.size() - 2);
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        const QChar e = content[++i];
        switch (e.unicode()) {
        case 'b':
            out.append(u'\b');
            break;
        case 'f':
            out.append(u'\f');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'u':
            out.append(QChar(content.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
            break;
        default: // " \ /
            out.append(e);
        }
    }
}

// A string as it reads once its quotes are removed: an embedded quote was written as \" and leaves the backslash.
void AppendQuoteless(QStringView raw, QString &out) {
    const qsizetype from = out.size();
    AppendDecoded(raw, out);
    // Only the part appended here is touched. For example, raw "a\"b" decodes to a"b and ends up
    // as a\b.
    for (qsizetype i = from; i < out.size(); ++i)
        if (out[i] == u'"')
            out[i] = u'\\';
}

// Renders a value compactly with strings unquoted, recursing into nested values; {"a": [1, "x"]}
// becomes {a:[1,x]}.
void AppendTextForm(const TJsonSpan &value, QString &out) {
    switch (value.kind) {
    case TJsonSpan::Invalid:
        break;
    case TJsonSpan::Null:
    case TJsonSpan::Bool:
    case TJsonSpan::Number:
        out.append(value.raw);
        break;
    case TJsonSpan::String:
        AppendQuoteless(value.raw, out);
        break;
    case TJsonSpan::Array: {
        out.append(u'[');
        TJsonItems items(value);
        TJsonSpan item;
        for (bool first = true; items.next(item); first = false) {
            if (!first)
                out.append(u',');
            AppendTextForm(item, out);
        }
        out.append(u']');
        break;
    }
    case TJsonSpan::Object: {
        out.append(u'{');
        TJsonMembers members(value);
        TJsonSpan name;
        TJsonSpan member;
        for (bool first = true; members.next(name, member); first = false) {
            if (!first)
                out.append(u',');
            AppendQuoteless(name.raw, out);
            out.append(u':');
            AppendTextForm(member, out);
        }
        out.append(u'}');
        break;
    }
    }
}

} // namespace

TJsonSpan ReadJson(QStringView text, TJsonOutline *outline) {
    // The outline is cleared first, so it never keeps entries from an earlier text.
    if (outline)
        *outline = {};
    return TJsonChecker(text, outline).document();
}

// Reading starts after the opening brace. A span of any other kind gets an empty view, so next()
// returns false at once.
TJsonMembers::TJsonMembers(TJsonSpan object) : s_(object.raw), pos_(object.kind == TJsonSpan::Object ? 1 : 0) {
    if (object.kind != TJsonSpan::Object)
        s_ = {};
}

bool TJsonMembers::next(TJsonSpan &name, TJsonSpan &value) {
    if (s_.isEmpty() || !NextItem(s_, pos_))
        return false;
    // This follows the validated layout: name, blanks, colon, blanks, value.
    name = SkipValue(s_, pos_);
    SkipBlanks(s_, pos_);
    ++pos_; // the colon
    SkipBlanks(s_, pos_);
    value = SkipValue(s_, pos_);
    return true;
}

TJsonItems::TJsonItems(TJsonSpan array) : s_(array.raw), pos_(array.kind == TJsonSpan::Array ? 1 : 0) {
    if (array.kind != TJsonSpan::Array)
        s_ = {};
}

bool TJsonItems::next(TJsonSpan &item) {
    if (s_.isEmpty() || !NextItem(s_, pos_))
        return false;
    item = SkipValue(s_, pos_);
    return true;
}

bool TJsonSpan::isText(QStringView text) const {
    if (kind != String)
        return false;
    if (!escaped)
        return raw.mid(1, raw.size() - 2) == text;
    QString decoded;
    AppendDecoded(raw, decoded);
    return decoded == text;
}

TJsonSpan TJsonSpan::member(QStringView name) const {
    TJsonMembers members(*this);
    TJsonSpan written;
    TJsonSpan value;
    // This is a linear search, and with a repeated name the first member wins. A non-object or a
    // missing name gives an Invalid span.
    while (members.next(written, value))
        if (written.isText(name))
            return value;
    return {};
}

QStringView TJsonSpan::textForm(QString &scratch) const {
    // Unescaped strings and scalars come back as views into the source text. Anything else is
    // built in scratch, and that view lives only as long as scratch is unchanged.
    if (kind == String && !escaped)
        return raw.mid(1, raw.size() - 2);
    if (kind == Null || kind == Bool || kind == Number)
        return raw;
    scratch.clear();
    AppendTextForm(*this, scratch);
    return scratch;
}

QString TJsonSpan::textForm() const {
    QString text;
    const QStringView form = textForm(text);
    // A matching data pointer means the view is scratch itself, so text is returned; otherwise the
    // view into the source is copied.
    return form.data() == text.constData() ? text : form.toString();
}
