// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControllerMovie.h"

#include "SwfActions.h"
#include "SwfWriter.h"

using namespace swfmake;

namespace {

// ExternalInterface arrived with SWF 8.
constexpr int kControllerVersion = 8;
const QString kLevel1 = QStringLiteral("_level1");

// The path goes first and the index on top, the order ActionGetProperty takes them in. The value
// stays on the stack for the next action, so tickFunction() pushes a local's name before calling
// this.
void getClipProperty(ActionWriter& a, ClipProperty property)
{
    a.push({kLevel1, static_cast<std::int32_t>(property)});
    a.op(ActionGetProperty);
}

// Object, name and value are used up by ActionSetMember, so the stack is as deep after this as
// before.
void setRootMember(ActionWriter& a, const QString& member, bool value)
{
    a.getVariable(QStringLiteral("_root"));
    a.push({member, value});
    a.op(ActionSetMember);
}

// if (<variable> == op) { body }
template <typename Body> void onOp(ActionWriter& a, ControllerOp op, Body body)
{
    // The branch is taken on true, so the test is inverted. With op 3, the block for 1 compares
    // unequal, Not makes that true and the jump passes over the body.
    const auto skip = a.newLabel();
    a.getVariable(QStringLiteral("op"));
    a.push({static_cast<std::int32_t>(op)});
    a.op(ActionEquals2);
    a.op(ActionNot);
    a.branchIf(skip);
    body();
    a.place(skip);
}

// The body of onEnterFrame. Level 1's frame and total are read once into locals, so the stop test,
// the report and the stored lf all speak of the same frame.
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
    // Stop acts on the current target, so the target moves to level 1 and is then reset; otherwise
    // later actions would apply to the user's movie.
    a.setTarget(kLevel1);
    a.op(ActionStop);
    a.setTarget(QString());
    a.place(report);

    // fscommand("frame", cf + "," + tf + "," + Number(cf != lf))
    a.push({QStringLiteral("FSCommand:frame")});
    // With cf 12, tf 40 and lf 11 the argument becomes "12,40,1".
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
    // Adding 0 turns the boolean into a number; without it the text would end in true or false,
    // which parsePageReport() rejects.
    a.push({std::int32_t{0}});
    a.op(ActionAdd2);
    a.op(ActionStringAdd);
    a.getUrl2();

    // Stored after the comparison above; stored earlier, the report would never show a change.
    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("lf")});
    a.getVariable(QStringLiteral("cf"));
    a.op(ActionSetMember);
    return a;
}

// The blocks are tried in turn. Query matches none of them and goes straight to the answer.
ActionWriter callbackFunction()
{
    ActionWriter a;
    onOp(a, ControllerOp::Play, [&] {
        a.setTarget(kLevel1);
        a.op(ActionPlay);
        a.setTarget(QString());
    });
    onOp(a, ControllerOp::Restart, [&] {
        a.setTarget(kLevel1);
        // ActionGotoFrame counts from 0 and leaves the clip stopped, so Play has to follow.
        a.gotoFrame(0);
        a.op(ActionPlay);
        a.setTarget(QString());
    });
    onOp(a, ControllerOp::LoopOn, [&] { setRootMember(a, QStringLiteral("loopOff"), false); });
    onOp(a, ControllerOp::LoopOff, [&] { setRootMember(a, QStringLiteral("loopOff"), true); });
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

QByteArray writeControllerMovie(const ControllerSpec& spec)
{
    ActionWriter a;
    a.getVariable(QStringLiteral("_root"));
    // No frame has the number -1, so the first tick reports a change.
    a.push({QStringLiteral("lf"), std::int32_t{-1}});
    a.op(ActionSetMember);
    setRootMember(a, QStringLiteral("loopOff"), !spec.loop);

    // loadMovieNum(url, 1)
    a.push({spec.targetUrl, kLevel1});
    // The action is the one that sends the tick's fscommand; here a real address and a target
    // named _level1 make it load a file into that level.
    a.getUrl2();

    a.getVariable(QStringLiteral("_root"));
    a.push({QStringLiteral("onEnterFrame")});
    // A function without a name is left on the stack, where it serves as the value to assign.
    a.defineFunction(QString(), {}, tickFunction());
    a.op(ActionSetMember);

    // flash.external.ExternalInterface.addCallback(name, null, function (op) {...})
    a.defineFunction(QString(), {QStringLiteral("op")}, callbackFunction());
    // ActionCallMethod reads from the top down: method name, object, argument count, arguments.
    // Hence the arguments go in last to first: function, null, name, then the count 3.
    a.push({Null{}, spec.callbackName, std::int32_t{3}});
    a.getVariable(QStringLiteral("flash"));
    a.push({QStringLiteral("external")});
    a.op(ActionGetMember);
    a.push({QStringLiteral("ExternalInterface")});
    a.op(ActionGetMember);
    a.push({QStringLiteral("addCallback")});
    a.op(ActionCallMethod);
    // Drops the result of addCallback, which nothing uses.
    a.op(ActionPop);
    a.op(ActionStop);

    // Any value from 0 up wins, black included; then comes the movie's own colour, then white.
    const std::uint32_t rgb = spec.background >= 0 ? static_cast<std::uint32_t>(spec.background)
                                                   : spec.target.background.value_or(0xffffff);
    QByteArray tags;
    // With the ActionScript 3 flag clear, the player runs the actions below as ActionScript 2.
    tags += tag(TagFileAttributes, QByteArray(4, '\0'));
    QByteArray bg;
    bg.append(static_cast<char>((rgb >> 16) & 0xff));
    bg.append(static_cast<char>((rgb >> 8) & 0xff));
    bg.append(static_cast<char>(rgb & 0xff));
    tags += tag(TagSetBackgroundColor, bg);
    tags += doActionTag(a);
    tags += tag(TagShowFrame, {});
    tags += tag(TagEnd, {});
    return assembleMovie(kControllerVersion, spec.target.widthPx(), spec.target.heightPx(),
                         spec.target.frameRate, 1, tags, false);
}
