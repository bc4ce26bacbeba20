// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace swfmake {

// ActionScript 1/2 action codes (SWF 4-8), the ones our movies use.
enum ActionCode : std::uint8_t
{
    ActionEnd = 0x00,
    ActionPlay = 0x06,
    ActionStop = 0x07,
    ActionNot = 0x12,
    ActionStringEquals = 0x13,
    ActionPop = 0x17,
    ActionGetVariable = 0x1c,
    ActionSetVariable = 0x1d,
    ActionStringAdd = 0x21,
    ActionGetProperty = 0x22,
    ActionSetProperty = 0x23,
    ActionTrace = 0x26,
    ActionDefineLocal = 0x3c,
    ActionCallFunction = 0x3d,
    ActionReturn = 0x3e,
    ActionNewObject = 0x40,
    ActionAdd2 = 0x47,
    ActionLess2 = 0x48,
    ActionEquals2 = 0x49,
    ActionGetMember = 0x4e,
    ActionSetMember = 0x4f,
    ActionCallMethod = 0x52,
    ActionGotoFrame = 0x81,
    ActionGetUrl = 0x83,
    ActionSetTarget = 0x8b,
    ActionPush = 0x96,
    ActionJump = 0x99,
    ActionGetUrl2 = 0x9a,
    ActionDefineFunction = 0x9b,
    ActionIf = 0x9d,
};

// The movie-clip properties GetProperty and SetProperty take by number.
enum class ClipProperty
{
    CurrentFrame = 4,
    TotalFrames = 5,
};

// A value for ActionPush.
struct Null
{
};
struct Undefined
{
};
using PushValue = std::variant<QString, std::int32_t, double, bool, Null, Undefined>;

// Writes an action list. Jumps go to labels that may lie ahead; they are
// resolved by bytes(), which throws WriteError for a label never placed or
// an offset out of range.
class ActionWriter
{
public:
    using Label = int;

    void op(ActionCode code);
    void push(std::initializer_list<PushValue> values);
    void getVariable(const QString& name);
    // Pops the target, then the URL ("FSCommand:..." calls the host).
    void getUrl2(std::uint8_t flags = 0);
    void gotoFrame(std::uint16_t frameIndex);
    void setTarget(const QString& target);

    Label newLabel();
    void place(Label label);
    void jump(Label to);
    // Pops a value; jumps when it is true.
    void branchIf(Label to);

    // DefineFunction with its body written by `body` into a writer of its
    // own (labels do not cross the function's edge).
    void defineFunction(const QString& name, const std::vector<QString>& params,
                        const ActionWriter& body);

    // The actions with every jump resolved, closed by ActionEnd when `end`.
    QByteArray bytes(bool end = true) const;

private:
    struct Fixup
    {
        qsizetype at; // offset of the 16-bit field
        Label label;
    };

    void record(ActionCode code, const QByteArray& payload);

    QByteArray m_code;
    std::vector<qsizetype> m_labels; // offset, or -1 while unplaced
    std::vector<Fixup> m_fixups;
};

// A DoAction tag's body for `actions`.
QByteArray doActionTag(const ActionWriter& actions);

} // namespace swfmake
