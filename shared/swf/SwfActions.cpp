// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwfActions.h"

#include "SwfWriter.h"

#include <cstring>
#include <limits>

namespace swfmake {

namespace {

// Builds the byte code of an action list in memory, with numbers stored low byte first. The calls
// on ActionWriter append to m_code through record(); a jump leaves two zero bytes there and a note
// in m_fixups. A label is an index into m_labels, where place() stores the current length of
// m_code. bytes() fills in the noted fields, so a label may be placed after the jumps to it, but
// before that call.
void appendU16(QByteArray& out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

void appendU32(QByteArray& out, std::uint32_t v)
{
    appendU16(out, static_cast<std::uint16_t>(v & 0xffff));
    appendU16(out, static_cast<std::uint16_t>(v >> 16));
}

// SWF 6 and later read strings as UTF-8; a NUL would end the string early.
void appendString(QByteArray& out, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    if (utf8.contains('\0'))
        throw WriteError("an action string holds a NUL character");
    out.append(utf8);
    out.append('\0');
}

std::uint16_t checkedLength(qsizetype n)
{
    if (n > std::numeric_limits<std::uint16_t>::max())
        throw WriteError("an action record is longer than 65535 bytes");
    return static_cast<std::uint16_t>(n);
}

} // namespace

void ActionWriter::record(ActionCode code, const QByteArray& payload)
{
    // Codes from 0x80 up are followed by a 16-bit length and the payload. Lower ones are a single
    // byte, and a payload passed with them is dropped.
    m_code.append(static_cast<char>(code));
    if (code >= 0x80) {
        appendU16(m_code, checkedLength(payload.size()));
        m_code.append(payload);
    }
}

void ActionWriter::op(ActionCode code)
{
    // Without this check such a code would go out with an empty payload, and the action would lack
    // its operands.
    if (code >= 0x80)
        throw WriteError("an action with a payload needs its own writer call");
    record(code, {});
}

void ActionWriter::push(std::initializer_list<PushValue> values)
{
    QByteArray payload;
    // The values share one record, each led by its type byte, so the 65535-byte limit covers them
    // together. They are pushed in the order given, which leaves the last one on top of the stack.
    for (const PushValue& value : values) {
        if (const auto* s = std::get_if<QString>(&value)) {
            payload.append('\0');
            appendString(payload, *s);
        } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
            payload.append('\x07');
            appendU32(payload, static_cast<std::uint32_t>(*i));
        } else if (const auto* d = std::get_if<double>(&value)) {
            // Two little-endian words, the high word first.
            std::uint64_t bits = 0;
            // For example 1.0 has the bits 0x3ff0000000000000 and is written as 00 00 f0 3f 00 00
            // 00 00.
            std::memcpy(&bits, d, sizeof bits);
            payload.append('\x06');
            appendU32(payload, static_cast<std::uint32_t>(bits >> 32));
            appendU32(payload, static_cast<std::uint32_t>(bits & 0xffffffffu));
        } else if (const auto* b = std::get_if<bool>(&value)) {
            payload.append('\x05');
            payload.append(*b ? '\x01' : '\x00');
        } else if (std::holds_alternative<Null>(value)) {
            payload.append('\x02');
        } else {
            payload.append('\x03');
        }
    }
    record(ActionPush, payload);
}

void ActionWriter::getVariable(const QString& name)
{
    push({name});
    op(ActionGetVariable);
}

void ActionWriter::getUrl2(std::uint8_t flags)
{
    record(ActionGetUrl2, QByteArray(1, static_cast<char>(flags)));
}

void ActionWriter::gotoFrame(std::uint16_t frameIndex)
{
    QByteArray payload;
    appendU16(payload, frameIndex);
    record(ActionGotoFrame, payload);
}

void ActionWriter::setTarget(const QString& target)
{
    QByteArray payload;
    appendString(payload, target);
    record(ActionSetTarget, payload);
}

ActionWriter::Label ActionWriter::newLabel()
{
    // -1 can never be an offset, so bytes() can tell a label that was not placed.
    m_labels.push_back(-1);
    return static_cast<Label>(m_labels.size() - 1);
}

void ActionWriter::place(Label label)
{
    // The label stands for the start of the next action written. Placing it again moves it for
    // earlier jumps too, since they are resolved only in bytes().
    m_labels.at(static_cast<std::size_t>(label)) = m_code.size();
}

void ActionWriter::jump(Label to)
{
    record(ActionJump, QByteArray(2, '\0'));
    // The field is the last two bytes just written, hence the size minus 2.
    m_fixups.push_back({m_code.size() - 2, to});
}

void ActionWriter::branchIf(Label to)
{
    record(ActionIf, QByteArray(2, '\0'));
    m_fixups.push_back({m_code.size() - 2, to});
}

void ActionWriter::defineFunction(const QString& name, const std::vector<QString>& params,
                                  const ActionWriter& body)
{
    // Jumps inside the body are resolved here and stay right when the code is moved, because they
    // are relative. No ActionEnd is added, as the function's stored size marks where it ends.
    const QByteArray code = body.bytes(false);
    QByteArray payload;
    appendString(payload, name);
    appendU16(payload, checkedLength(static_cast<qsizetype>(params.size())));
    for (const QString& p : params)
        appendString(payload, p);
    appendU16(payload, checkedLength(code.size()));
    record(ActionDefineFunction, payload);
    // The code follows the record and is not part of its payload: the record's length covers the
    // name, the parameters and the code size only.
    m_code.append(code);
}

QByteArray ActionWriter::bytes(bool end) const
{
    // Patching a copy leaves the writer unchanged, so more actions can be added and bytes() called
    // again.
    QByteArray out = m_code;
    for (const Fixup& f : m_fixups) {
        // A jump at the very start has its field at 3 and ends at 5: a label at 12 gives the
        // offset 7, and one at 0 gives -5, stored as fb ff.
        const qsizetype target = m_labels.at(static_cast<std::size_t>(f.label));
        if (target < 0)
            throw WriteError("a jump to a label that was never placed");
        // Offsets count from the end of the jumping action.
        const qsizetype offset = target - (f.at + 2);
        if (offset < std::numeric_limits<std::int16_t>::min() ||
            offset > std::numeric_limits<std::int16_t>::max())
            throw WriteError("a jump reaches too far");
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
        out[f.at] = static_cast<char>(v & 0xff);
        out[f.at + 1] = static_cast<char>(v >> 8);
    }
    if (end)
        out.append(static_cast<char>(ActionEnd));
    return out;
}

QByteArray doActionTag(const ActionWriter& actions)
{
    // The result is a whole tag: the actions closed by ActionEnd, with the tag header in front.
    return tag(TagDoAction, actions.bytes());
}

} // namespace swfmake
