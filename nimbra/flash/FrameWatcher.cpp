// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameWatcher.h"

#include "SwfActions.h"
#include "SwfWriter.h"

using namespace swfmake;

namespace {

// ExternalInterface arrived with SWF 8.
constexpr int kWatcherVersion = 8;
// GetProperty's number for `_target`, the clip's path ("/" for level 0).
constexpr int kTargetProperty = 11;
const QString kLevel0 = QStringLiteral("_level0");

void getClipProperty(ActionWriter& a, ClipProperty property)
{
    a.push({kLevel0, static_cast<std::int32_t>(property)});
    a.op(ActionGetProperty);
}

void setRootMember(ActionWriter& a, const QString& member, bool value)
{
    a.getVariable(QStringLiteral("_root"));
    a.push({member, value});
    a.op(ActionSetMember);
}

// if (<variable> == op) { body }
template <typename Body> void onOp(ActionWriter& a, WatcherOp op, Body body)
{
    const auto skip = a.newLabel();
    a.getVariable(QStringLiteral("op"));
    a.push({static_cast<std::int32_t>(op)});
    a.op(ActionEquals2);
    a.op(ActionNot);
    a.branchIf(skip);
    body();
    a.place(skip);
}

ActionWriter tickFunction()
{
    ActionWriter a;
    a.push({QStringLiteral("cf")});
    getClipProperty(a, ClipProperty::CurrentFrame);
    a.op(ActionDefineLocal);
    a.push({QStringLiteral("tf")});
    getClipProperty(a, ClipProperty::TotalFrames);
    a.op(ActionDefineLocal);

    // Loop off: hold the last frame.
    const auto report = a.newLabel();
    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("loopOff")});
    a.op(ActionGetMember);
    a.op(ActionNot);
    a.branchIf(report);
    a.getVariable(QStringLiteral("cf"));
    a.getVariable(QStringLiteral("tf"));
    a.op(ActionEquals2);
    a.op(ActionNot);
    a.branchIf(report);
    a.setTarget(kLevel0);
    a.op(ActionStop);
    a.setTarget(QString());
    a.place(report);

    // fscommand("frame", cf + "," + tf + "," + Number(cf != lf))
    a.push({QStringLiteral("FSCommand:frame")});
    a.getVariable(QStringLiteral("cf"));
    a.push({QStringLiteral(",")});
    a.op(ActionStringAdd);
    a.getVariable(QStringLiteral("tf"));
    a.op(ActionStringAdd);
    a.push({QStringLiteral(",")});
    a.op(ActionStringAdd);
    a.getVariable(QStringLiteral("cf"));
    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("lf")});
    a.op(ActionGetMember);
    a.op(ActionEquals2);
    a.op(ActionNot);
    a.push({std::int32_t{0}});
    a.op(ActionAdd2);
    a.op(ActionStringAdd);
    a.getUrl2();

    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("lf")});
    a.getVariable(QStringLiteral("cf"));
    a.op(ActionSetMember);
    return a;
}

ActionWriter callbackFunction()
{
    ActionWriter a;
    onOp(a, WatcherOp::Play, [&] {
        a.setTarget(kLevel0);
        a.op(ActionPlay);
        a.setTarget(QString());
    });
    onOp(a, WatcherOp::Restart, [&] {
        a.setTarget(kLevel0);
        a.gotoFrame(0);
        a.op(ActionPlay);
        a.setTarget(QString());
    });
    onOp(a, WatcherOp::LoopOn, [&] { setRootMember(a, QStringLiteral("loopOff"), false); });
    onOp(a, WatcherOp::LoopOff, [&] { setRootMember(a, QStringLiteral("loopOff"), true); });
    // Every operation answers with "<frame>,<total>".
    getClipProperty(a, ClipProperty::CurrentFrame);
    a.push({QStringLiteral(",")});
    a.op(ActionStringAdd);
    getClipProperty(a, ClipProperty::TotalFrames);
    a.op(ActionStringAdd);
    a.op(ActionReturn);
    return a;
}

} // namespace

QByteArray writeWatcherMovie(const WatcherSpec& spec)
{
    ActionWriter a;
    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("lf"), std::int32_t{-1}});
    a.op(ActionSetMember);
    setRootMember(a, QStringLiteral("loopOff"), !spec.loop);

    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("onEnterFrame")});
    a.defineFunction(QString(), {}, tickFunction());
    a.op(ActionSetMember);

    // flash.external.ExternalInterface.addCallback(name, null, function (op) {...})
    a.defineFunction(QString(), {QStringLiteral("op")}, callbackFunction());
    a.push({Null{}, spec.callbackName, std::int32_t{3}});
    a.getVariable(QStringLiteral("flash"));
    a.push({QStringLiteral("external")});
    a.op(ActionGetMember);
    a.push({QStringLiteral("ExternalInterface")});
    a.op(ActionGetMember);
    a.push({QStringLiteral("addCallback")});
    a.op(ActionCallMethod);
    a.op(ActionPop);
    a.op(ActionStop);

    // Level 0 decides the stage, its size, rate and colour: the watcher's
    // own are never seen, and it draws nothing.
    QByteArray tags;
    tags += tag(TagFileAttributes, QByteArray(4, '\0'));
    tags += doActionTag(a);
    tags += tag(TagShowFrame, {});
    tags += tag(TagEnd, {});
    return assembleMovie(kWatcherVersion, 1, 1, 12, 1, tags, false);
}

QByteArray watcherLoadTag(const QString& watcherUrl)
{
    // if (getProperty("", _target) eq "/") loadMovieNum(watcherUrl, level)
    // Strings only: SWF 4 pushes no other kind, and converts as needed.
    ActionWriter a;
    const auto skip = a.newLabel();
    a.push({QString(), QString::number(kTargetProperty)});
    a.op(ActionGetProperty);
    a.push({QStringLiteral("/")});
    a.op(ActionStringEquals);
    a.op(ActionNot);
    a.branchIf(skip);
    a.push({watcherUrl, QStringLiteral("_level%1").arg(kWatcherLevel)});
    a.getUrl2();
    a.place(skip);
    return doActionTag(a);
}
