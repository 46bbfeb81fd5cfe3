#pragma once

#include <QByteArray>

#include <optional>

// Builds the ESC/POS bytes of a receipt and leaves out every command that would not change the printer's state,
// so that a slow serial printer gets no more bytes than it needs.
class TEscPosWriter {
public:
    // ESC @ (back to the printer's defaults) and FS & (Chinese characters on).
    void initialize();
    // GS P x y; spacings set before were counted in the old unit, so they count as unknown afterwards (except none).
    void setMotionUnit(int horizontal, int vertical);
    // ESC S: standard mode.
    void setStandardMode();
    // ESC 3 n.
    void setLineSpacing(int n);
    // ESC SP n.
    void setRightSpacing(int n);
    // ESC $ at x (left out at the start of a line when x is 0), GS ! for the scales (each clamped to 1..8), ESC E
    // for bold, then the text with every control byte removed.
    void textOut(const QByteArray &gbkText, int x, int widthScale, int heightScale, bool bold);
    // LF.
    void feedLine();
    // GS V 66 0: feed to the cutter and cut.
    void cutPaper();
    // Bytes of another job as they are; whatever they set, the printer's state counts as unknown afterwards.
    void rawBytes(const QByteArray &bytes);

    // Bytes built since the last call.
    QByteArray takePending();
    bool hasPending() const { return !pending_.isEmpty(); }

private:
    QByteArray pending_;
    // What the printer is known to be set to; nothing means unknown.
    std::optional<int> lineSpacing_;
    std::optional<int> rightSpacing_;
    std::optional<int> characterSize_;
    std::optional<bool> bold_;
    bool standardMode_ = false;
    bool atLineStart_ = false;
};
