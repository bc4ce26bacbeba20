// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwfSound.h"
#include "platform/x11/RegularFile.h"

#include <QFile>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Scans a movie tag by tag and answers true at the first sign of sound or script, and also at the
// first thing it cannot read. A path is opened as a device, the eight header bytes choose plain or
// zlib-packed reading, and Body then hands out the unpacked bytes in order. The tag walk uses
// Body's position to know where tags and sprites end. Reading only goes forward, so each step must
// consume exactly its own bytes, or the next tag header is read from the wrong place. False has a
// single source: the End tag of the main timeline.
constexpr int kChunk = 64 * 1024;
// Sprites hold no sprites; a movie that nests them this deep is not read.
constexpr std::size_t kMaxSpriteDepth = 16;

enum : int
{
    TagEnd = 0,
    TagDefineButton = 7,
    TagDoAction = 12,
    TagDefineSound = 14,
    TagStartSound = 15,
    TagDefineButtonSound = 17,
    TagSoundStreamHead = 18,
    TagSoundStreamBlock = 19,
    TagPlaceObject2 = 26,
    TagDefineButton2 = 34,
    TagDefineSprite = 39,
    TagSoundStreamHead2 = 45,
    TagImportAssets = 57,
    TagDoInitAction = 59,
    TagPlaceObject3 = 70,
    TagImportAssets2 = 71,
    TagDoAbcOld = 72,
    TagDoAbc = 82,
    TagStartSound2 = 89,
};
// PlaceObject2/3: the first flag byte's top bit says clip event handlers
// (code) follow.
constexpr unsigned char kHasClipActions = 0x80;

// Tags that are sound, or code that can make, load or start sound. A frame's
// actions (DoAction) are judged by what they do: see actionsMaySound.
bool maySound(int code)
{
    switch (code) {
    case TagDefineButton:
    case TagDefineSound:
    case TagStartSound:
    case TagDefineButtonSound:
    case TagSoundStreamHead:
    case TagSoundStreamBlock:
    case TagDefineButton2:
    case TagSoundStreamHead2:
    case TagImportAssets:
    case TagDoInitAction:
    case TagImportAssets2:
    case TagDoAbcOld:
    case TagDoAbc:
    case TagStartSound2:
        return true;
    default:
        return false;
    }
}

// Frame actions longer than this are not read through: they may sound.
constexpr std::uint32_t kMaxReadActions = 64 * 1024;

// Actions that only move a timeline (stop, play, go to a frame or a label,
// the next or previous frame), set the quality or stop sounds: no sound can
// come of them beyond the sound tags the movie already holds, which are
// judged on their own. A character's "stop at the last frame" is the common
// case.
bool timelineAction(unsigned char code)
{
    switch (code) {
    case 0x04: // NextFrame
    case 0x05: // PreviousFrame
    case 0x06: // Play
    case 0x07: // Stop
    case 0x08: // ToggleQuality
    case 0x09: // StopSounds
    case 0x81: // GotoFrame
    case 0x8C: // GotoLabel
        return true;
    default:
        return false;
    }
}

// Whether a frame's action records may make a sound: any action but the
// timeline ones, or records that run out before their end.
bool actionsMaySound(const std::vector<unsigned char>& actions)
{
    std::size_t at = 0;
    while (at < actions.size()) {
        const unsigned char code = actions[at++];
        if (code == 0)
            return false; // the player reads no further
        if (!timelineAction(code))
            return true;
        if (code >= 0x80) {
            if (actions.size() - at < 2)
                return true;
            const std::size_t length = actions[at] | std::size_t{actions[at + 1]} << 8;
            at += 2;
            if (actions.size() - at < length)
                return true;
            at += length;
        }
    }
    return true;
}

// The bytes after the file header, unpacked as they are read.
class Body
{
public:
    Body(QIODevice& device, bool packed) : m_device(device), m_packed(packed)
    {
        if (m_packed)
            m_broken = inflateInit(&m_z) != Z_OK;
        // Kept apart from m_broken: inflateEnd may run only after a successful inflateInit, and it
        // must still run when the stream turns out damaged later.
        m_inflating = m_packed && !m_broken;
    }
    ~Body()
    {
        if (m_inflating)
            inflateEnd(&m_z);
    }
    // The zlib state is freed once, in the destructor; a copy would free it a second time.
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // False when the body ends or breaks before `size` bytes.
    bool read(unsigned char* out, qint64 size)
    {
        // A request may span several buffers: what is left in m_out goes first, then fill()
        // replaces it. A null `out` moves on without copying, which is how skip() works. A size of
        // zero succeeds at once.
        while (size > 0) {
            if (m_at == m_end && !fill())
                return false;
            const qint64 n = std::min<qint64>(size, static_cast<qint64>(m_end - m_at));
            if (out) {
                std::memcpy(out, m_out.data() + m_at, static_cast<std::size_t>(n));
                out += n;
            }
            m_at += static_cast<std::size_t>(n);
            m_pos += n;
            size -= n;
        }
        return true;
    }
    bool skip(qint64 size) { return read(nullptr, size); }
    bool u16(std::uint32_t& value)
    {
        std::array<unsigned char, 2> b{};
        if (!read(b.data(), 2))
            return false;
        // Low byte first: 0x05 0x03 gives 0x0305.
        value = b[0] | std::uint32_t{b[1]} << 8;
        return true;
    }
    bool u32(std::uint32_t& value)
    {
        std::array<unsigned char, 4> b{};
        if (!read(b.data(), 4))
            return false;
        value =
            b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
        return true;
    }
    qint64 pos() const { return m_pos; }

private:
    bool fill()
    {
        // The limit is tested only when the buffer has run dry, so bytes already unpacked are
        // still served.
        if (m_broken || m_pos >= kMaxScannedSwfBytes)
            return false;
        m_at = m_end = 0;
        if (!m_packed) {
            const qint64 got = m_device.read(reinterpret_cast<char*>(m_out.data()), kChunk);
            if (got <= 0)
                return false;
            m_end = static_cast<std::size_t>(got);
            return true;
        }
        m_z.next_out = m_out.data();
        m_z.avail_out = kChunk;
        // Goes round until inflate gives at least one byte, since a piece of input may yield no
        // output yet.
        while (m_z.avail_out == kChunk && !m_streamEnded) {
            if (m_z.avail_in == 0) {
                const qint64 got = m_device.read(reinterpret_cast<char*>(m_in.data()), kChunk);
                if (got <= 0)
                    break;
                m_z.next_in = m_in.data();
                m_z.avail_in = static_cast<uInt>(got);
            }
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                m_streamEnded = true;
            else if (rc != Z_OK) {
                // Bytes unpacked before the damage are still handed out through m_end; the next
                // fill() then fails.
                m_broken = true;
                break;
            }
        }
        m_end = kChunk - m_z.avail_out;
        return m_end > 0;
    }

    // Not owned; the device must outlive this object.
    QIODevice& m_device;
    const bool m_packed;
    z_stream m_z{};
    bool m_inflating = false;
    bool m_broken = false;
    bool m_streamEnded = false;
    std::vector<unsigned char> m_in = std::vector<unsigned char>(kChunk);
    std::vector<unsigned char> m_out = std::vector<unsigned char>(kChunk);
    // Unread bytes of m_out run from m_at up to m_end; when the two are equal, the buffer is
    // empty.
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    // Counts unpacked bytes read or skipped since the file header.
    qint64 m_pos = 0;
};

// Walks the tags as the player reads them: a sprite's own tags lie inside
// its tag and end at its End tag or its last byte, whichever comes first.
bool tagsMaySound(Body& body)
{
    std::vector<qint64> spriteEnds;
    for (;;) {
        if (!spriteEnds.empty() && body.pos() == spriteEnds.back()) {
            spriteEnds.pop_back();
            continue;
        }
        std::uint32_t codeAndLength = 0;
        if (!body.u16(codeAndLength))
            return true;
        const int code = static_cast<int>(codeAndLength >> 6);
        std::uint32_t length = codeAndLength & 0x3f;
        if (length == 0x3f && !body.u32(length))
            return true;
        const qint64 end = body.pos() + length;
        if (!spriteEnds.empty() && end > spriteEnds.back())
            return true; // a tag that runs out of its sprite
        if (maySound(code))
            return true;
        if (code == TagDoAction) {
            if (length > kMaxReadActions)
                return true;
            std::vector<unsigned char> actions(length);
            if (!body.read(actions.data(), length) || actionsMaySound(actions))
                return true;
            continue;
        }
        if (code == TagEnd) {
            if (spriteEnds.empty())
                return false;
            if (!body.skip(spriteEnds.back() - body.pos()))
                return true;
            spriteEnds.pop_back();
            continue;
        }
        if (code == TagDefineSprite) {
            if (length < 4 || spriteEnds.size() >= kMaxSpriteDepth || !body.skip(4))
                return true; // id and frame count
            spriteEnds.push_back(end);
            continue;
        }
        if ((code == TagPlaceObject2 || code == TagPlaceObject3) && length > 0) {
            unsigned char flags = 0;
            if (!body.read(&flags, 1))
                return true;
            if (flags & kHasClipActions)
                return true;
        }
        if (!body.skip(end - body.pos()))
            return true;
    }
}

} // namespace

bool SwfMaySound(QIODevice& device)
{
    std::array<char, 8> header{};
    if (device.read(header.data(), 8) != 8)
        return true;
    const bool plain = std::memcmp(header.data(), "FWS", 3) == 0;
    const bool packed = std::memcmp(header.data(), "CWS", 3) == 0;
    if (!plain && !packed)
        return true;
    Body body(device, packed);
    // The frame rectangle (its field width in the top five bits of its
    // first byte), then the frame rate and count.
    unsigned char first = 0;
    if (!body.read(&first, 1))
        return true;
    const int bits = first >> 3;
    const qint64 rectangleBytes = (5 + 4 * bits + 7) / 8;
    if (!body.skip(rectangleBytes - 1 + 4))
        return true;
    return tagsMaySound(body);
}

bool SwfMaySound(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return true;
    return SwfMaySound(file);
}
