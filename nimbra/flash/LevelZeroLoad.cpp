// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelZeroLoad.h"

#include "platform/x11/RegularFile.h"

#include <QFile>
#include <QStringList>

#include <zlib.h>

#include <algorithm>

namespace {

constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;
constexpr int kTagDoAction = 12;
constexpr int kTagDefineSprite = 39;
constexpr int kTagDoInitAction = 59;
constexpr int kActionConstantPool = 0x88;
constexpr int kActionGetUrl = 0x83;
constexpr int kActionGetUrl2 = 0x9a;
constexpr int kActionPush = 0x96;
constexpr int kGetUrl2LoadVariables = 0x80;
const QByteArray kLevel0 = QByteArrayLiteral("_level0");

// Up to kMaxBytes; a damaged stream still yields what came before the damage.
QByteArray inflateAll(const char* data, qsizetype size)
{
    QByteArray out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK && out.size() < kMaxBytes) {
        const qsizetype done = out.size();
        const qsizetype chunk =
            std::min<qsizetype>(std::max<qsizetype>(done, 64 * 1024), kMaxBytes - done);
        out.resize(done + chunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        zs.avail_out = static_cast<uInt>(chunk);
        result = inflate(&zs, Z_SYNC_FLUSH);
        out.resize(done + chunk - static_cast<qsizetype>(zs.avail_out));
    }
    inflateEnd(&zs);
    return out;
}

int u8(const QByteArray& b, qsizetype at)
{
    return static_cast<unsigned char>(b[at]);
}

int u16(const QByteArray& b, qsizetype at)
{
    return u8(b, at) | u8(b, at + 1) << 8;
}

// The NUL-terminated string at `at`, and where it ends (past the NUL; -1
// when it does not end inside `limit`).
QByteArray cString(const QByteArray& b, qsizetype at, qsizetype limit, qsizetype& end)
{
    const qsizetype nul = b.indexOf('\0', at);
    end = (nul < 0 || nul >= limit) ? -1 : nul + 1;
    return end < 0 ? QByteArray() : b.mid(at, nul - at);
}

// One action list: does it push "_level0" (also through the constant pool)
// as the target of a movie load?
bool actionsLoadLevel0(const QByteArray& b, qsizetype at, qsizetype limit)
{
    QList<QByteArray> pool;
    QByteArray lastPushed;
    bool lastIsString = false;
    while (at < limit) {
        const int code = u8(b, at);
        if (code == 0)
            return false;
        if (code < 0x80) {
            lastIsString = false;
            ++at;
            continue;
        }
        if (at + 3 > limit)
            return false;
        const qsizetype start = at + 3;
        const qsizetype end = start + u16(b, at + 1);
        if (end > limit)
            return false;
        if (code == kActionConstantPool && end - start >= 2) {
            pool.clear();
            qsizetype p = start + 2;
            for (int i = 0, n = u16(b, start); i < n && p < end; ++i) {
                qsizetype next = -1;
                pool.append(cString(b, p, end, next));
                if (next < 0)
                    break;
                p = next;
            }
        } else if (code == kActionPush) {
            // Only the last value matters: the target sits on top.
            lastIsString = false;
            for (qsizetype p = start; p < end;) {
                const int type = u8(b, p++);
                lastIsString = false;
                if (type == 0) {
                    qsizetype next = -1;
                    lastPushed = cString(b, p, end, next);
                    if (next < 0)
                        break;
                    lastIsString = true;
                    p = next;
                } else if ((type == 8 && p < end) || (type == 9 && p + 1 < end)) {
                    const int index = type == 8 ? u8(b, p) : u16(b, p);
                    p += type == 8 ? 1 : 2;
                    lastIsString = index < pool.size();
                    if (lastIsString)
                        lastPushed = pool[index];
                } else {
                    static const int kSizes[] = {0, 4, 0, 0, 1, 1, 8, 4};
                    if (type > 7)
                        break;
                    p += kSizes[type];
                }
            }
            at = end;
            continue;
        } else if (code == kActionGetUrl2 && end > start) {
            if (lastIsString && lastPushed == kLevel0 && !(u8(b, start) & kGetUrl2LoadVariables))
                return true;
        } else if (code == kActionGetUrl) {
            qsizetype next = -1;
            cString(b, start, end, next);
            if (next > 0 && cString(b, next, end, next) == kLevel0)
                return true;
        }
        lastIsString = false;
        at = end;
    }
    return false;
}

// Sprites hold no sprites: one level down is all there is to read.
bool tagsLoadLevel0(const QByteArray& b, qsizetype at, qsizetype limit, bool inSprite)
{
    while (at + 2 <= limit) {
        const int codeAndLength = u16(b, at);
        const int code = codeAndLength >> 6;
        qsizetype length = codeAndLength & 0x3f;
        at += 2;
        if (length == 0x3f) {
            if (at + 4 > limit)
                return false;
            length = static_cast<qsizetype>(static_cast<std::uint32_t>(u16(b, at)) |
                                            static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
            at += 4;
        }
        if (code == 0 || length > limit - at)
            return false;
        const qsizetype end = at + length;
        if ((code == kTagDoAction && actionsLoadLevel0(b, at, end)) ||
            (code == kTagDoInitAction && length > 2 && actionsLoadLevel0(b, at + 2, end)) ||
            (code == kTagDefineSprite && !inSprite && length > 4 &&
             tagsLoadLevel0(b, at + 4, end, true)))
            return true;
        at = end;
    }
    return false;
}

} // namespace

bool loadsIntoLevel0(const QByteArray& file)
{
    if (file.size() < 9)
        return false;
    QByteArray body;
    if (file.startsWith("FWS"))
        body = file.mid(8);
    else if (file.startsWith("CWS"))
        body = inflateAll(file.constData() + 8, file.size() - 8);
    else
        return false;
    if (body.isEmpty())
        return false;
    const int rectBits = 5 + 4 * (u8(body, 0) >> 3);
    const qsizetype tags = (rectBits + 7) / 8 + 4;
    return tagsLoadLevel0(body, tags, body.size(), false);
}

bool fileLoadsIntoLevel0(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    return loadsIntoLevel0(file.read(kMaxBytes));
}
