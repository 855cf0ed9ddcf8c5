// Pointer and key input through GNOME mutter's RemoteDesktop D-Bus API, as
// a remote desktop client gives it: the compositor's Xwayland takes no XTest
// input from a script, so the e2e tests use this there.
//
// Usage: gjs remote_desktop.js, then lines of words on standard input:
// move X Y, down, up (the left button), keydown NAME, keyup NAME, key NAME
// (one of KEYSYMS' names), sleep S. Each line is answered "done" once its input
// is delivered. One session serves all the lines, so a press can be held
// from one line to a later one.
const { Gio, GLib } = imports.gi;

const BUS = 'org.gnome.Mutter.RemoteDesktop';
const SESSION = 'org.gnome.Mutter.RemoteDesktop.Session';
const BTN_LEFT = 0x110;
const KEYSYMS = {
    Escape: 0xff1b, Return: 0xff0d, KP_Enter: 0xff8d, space: 0x20, Tab: 0xff09,
    Up: 0xff52, Down: 0xff54, Shift_L: 0xffe1,
};

function call(path, iface, method, args, replyType) {
    return Gio.DBus.session.call_sync(BUS, path, iface, method, args,
        replyType ? new GLib.VariantType(replyType) : null, Gio.DBusCallFlags.NONE, -1, null);
}

const session = call('/org/gnome/Mutter/RemoteDesktop', BUS, 'CreateSession', null, '(o)')
    .deep_unpack()[0];
call(session, SESSION, 'Start', null, null);
const notify = (method, type, values) => call(session, SESSION, method, new GLib.Variant(type, values), null);
const keysym = name => {
    if (!(name in KEYSYMS)) throw new Error(`remote_desktop.js: unknown key ${name}`);
    return KEYSYMS[name];
};

function deliver(words) {
    while (words.length > 0) {
        const word = words.shift();
        switch (word) {
        case 'move':
            // Relative motion needs no screen-cast stream (absolute motion
            // does, and with it PipeWire); the pointer is first pushed into
            // the top left corner, where it stops. mutter 48 must have taken
            // the push on its own before the move comes: sent back to back,
            // even with a scroll between them, the window under the pointer
            // learns of neither and the press reaches nobody. No event tells
            // when it has: mutter's idle monitor restarts as soon as the push
            // is queued, before any window hears of it, and Xwayland's
            // pointer (XQueryPointer, where there is an X server) may not
            // follow the push at all until the next motion. So a pause, the
            // one guess left.
            notify('NotifyPointerMotionRelative', '(dd)', [-1e5, -1e5]);
            GLib.usleep(50000);
            notify('NotifyPointerMotionRelative', '(dd)', [Number(words.shift()), Number(words.shift())]);
            break;
        case 'down': case 'up':
            notify('NotifyPointerButton', '(ib)', [BTN_LEFT, word === 'down']);
            break;
        case 'keydown': case 'keyup':
            notify('NotifyKeyboardKeysym', '(ub)', [keysym(words.shift()), word === 'keydown']);
            break;
        case 'key': {
            const sym = keysym(words.shift());
            notify('NotifyKeyboardKeysym', '(ub)', [sym, true]);
            notify('NotifyKeyboardKeysym', '(ub)', [sym, false]);
            break;
        }
        case 'sleep':
            GLib.usleep(Math.round(Number(words.shift()) * 1e6));
            break;
        default:
            throw new Error(`remote_desktop.js: unknown word ${word}`);
        }
    }
}

const input = new Gio.DataInputStream({ base_stream: new Gio.UnixInputStream({ fd: 0 }) });
const output = new Gio.UnixOutputStream({ fd: 1 });
for (;;) {
    const [line] = input.read_line_utf8(null);
    if (line === null) break;
    deliver(line.split(/\s+/).filter(word => word !== ''));
    output.write_all(new TextEncoder().encode('done\n'), null);
    output.flush(null);
}
call(session, SESSION, 'Stop', null, null);
