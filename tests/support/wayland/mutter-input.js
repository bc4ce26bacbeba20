// SPDX-License-Identifier: GPL-3.0-or-later
// Pointer and keys for a GNOME session through Mutter's remote-desktop
// interface, one session for the life of the script (each new session shows
// an indicator in the top bar). Reads one command a line on stdin and answers
// "ok" or "error ...":
//   move DX DY        relative pointer motion (absolute needs a screen cast)
//   button CODE 0|1   a Linux input button code (BTN_LEFT 272, BTN_RIGHT 273)
//   key KEYSYM 0|1
// Prints "ready" once the session has started.
const { Gio, GLib } = imports.gi;
const bus = Gio.DBus.session;
function call(path, iface, method, args, type) {
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, iface, method, args,
        type ? new GLib.VariantType(type) : null, Gio.DBusCallFlags.NONE, -1, null);
}
const sessionPath = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
    'CreateSession', null, '(o)').deepUnpack()[0];
const S = 'org.gnome.Mutter.RemoteDesktop.Session';
call(sessionPath, S, 'Start', null, null);
const stdin = new Gio.DataInputStream({ base_stream: new Gio.UnixInputStream({ fd: 0 }) });
const out = new Gio.DataOutputStream({ base_stream: new Gio.UnixOutputStream({ fd: 1 }) });
// Each answer at once: the caller waits for it.
function answer(text) {
    out.put_string(text + '\n', null);
    out.flush(null);
}
answer('ready');
for (;;) {
    const [line] = stdin.read_line_utf8(null);
    if (line === null) break;
    const w = line.trim().split(/\s+/);
    try {
        if (w[0] === 'move')
            call(sessionPath, S, 'NotifyPointerMotionRelative', new GLib.Variant('(dd)', [+w[1], +w[2]]), null);
        else if (w[0] === 'button')
            call(sessionPath, S, 'NotifyPointerButton', new GLib.Variant('(ib)', [+w[1], w[2] === '1']), null);
        else if (w[0] === 'key')
            call(sessionPath, S, 'NotifyKeyboardKeysym', new GLib.Variant('(ub)', [+w[1], w[2] === '1']), null);
        answer('ok');
    } catch (e) {
        answer('error ' + e.message);
    }
}
