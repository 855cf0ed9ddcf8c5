// Captures the whole of a KWin desktop to a PNG file, through KWin's
// org.kde.KWin.ScreenShot2 D-Bus API: on a Wayland desktop no X tool sees
// native Wayland windows, so the e2e tests use this on KWin.
//
// Usage: gjs kwin_screenshot.js FILE.png, in KWin's D-Bus session. KWin
// 5.27 answers only callers that it trusts: kwin_wayland started with
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 trusts all. Exits 3 when this
// KWin offers no screenshots at all, 1 on any other failure.
//
// KWin writes the image's raw pixels to a pipe passed with the call and
// tells their size and layout in its answer. gjs cannot make a pipe itself
// (GLib.unix_open_pipe is not usable from it), so a `cat` child's standard
// input is the pipe's far end and its standard output brings the pixels back.
const { Gio, GLib, GdkPixbuf } = imports.gi;
const System = imports.system;

const BUS = 'org.kde.KWin';
const PATH = '/org/kde/KWin/ScreenShot2';
const IFACE = 'org.kde.KWin.ScreenShot2';
const TIMEOUT_MS = 20000;
// QImage formats by number: where each pixel's red, green and blue bytes are.
const FORMATS = {
    4: [2, 1, 0], 5: [2, 1, 0], 6: [2, 1, 0], // RGB32, ARGB32(_Premultiplied): B G R A in memory
    16: [0, 1, 2], 17: [0, 1, 2], 18: [0, 1, 2], // RGBX8888, RGBA8888(_Premultiplied)
};

function fail(message) {
    printerr(`kwin_screenshot.js: ${message}`);
    System.exit(1);
}

if (ARGV.length !== 1) {
    printerr('usage: gjs kwin_screenshot.js FILE.png');
    System.exit(2);
}
const file = ARGV[0];

const cat = Gio.Subprocess.new(['cat'], Gio.SubprocessFlags.STDIN_PIPE | Gio.SubprocessFlags.STDOUT_PIPE);
const fds = Gio.UnixFDList.new();
// The pipe's descriptor through the interface every Unix stream has:
// gjs 1.80 and later no longer give the stream's own get_fd.
fds.append(Gio.FileDescriptorBased.prototype.get_fd.call(cat.get_stdin_pipe())); // a copy, KWin's once sent
cat.get_stdin_pipe().close(null);

const loop = new GLib.MainLoop(null, false);
let results = null;
let failure = null;
const chunks = [];
let ended = false;
const finish = () => {
    if (failure || (results && ended)) loop.quit();
};

Gio.DBus.session.call_with_unix_fd_list(BUS, PATH, IFACE, 'CaptureWorkspace',
    new GLib.Variant('(a{sv}h)', [{}, 0]), new GLib.VariantType('(a{sv})'),
    Gio.DBusCallFlags.NONE, TIMEOUT_MS, fds, null, (bus, result) => {
        try {
            const [reply] = bus.call_with_unix_fd_list_finish(result);
            results = reply.recursiveUnpack()[0];
        } catch (e) {
            // KWin 6 captures through an effect, which it does not load when
            // it composites without a GPU.
            if (/UnknownObject|UnknownMethod|ServiceUnknown/.test(e.message)) {
                printerr(`kwin_screenshot.js: KWin offers no screenshots here: ${e.message}`);
                System.exit(3);
            }
            failure = `KWin did not capture the screen: ${e.message}`;
        }
        // The last copy of the pipe's far end but KWin's: cat ends once
        // KWin has written the image and closed its own.
        for (const fd of fds.steal_fds()) GLib.close(fd);
        finish();
    });

const pixels = cat.get_stdout_pipe();
const readMore = () => pixels.read_bytes_async(1 << 20, GLib.PRIORITY_DEFAULT, null, (stream, result) => {
    try {
        const bytes = stream.read_bytes_finish(result);
        if (bytes.get_size() === 0) {
            ended = true;
            finish();
            return;
        }
        chunks.push(bytes.toArray());
        readMore();
    } catch (e) {
        failure = `cannot read the image: ${e.message}`;
        finish();
    }
});
readMore();
GLib.timeout_add(GLib.PRIORITY_DEFAULT, TIMEOUT_MS + 5000, () => {
    failure = failure || 'no image came in time';
    loop.quit();
    return GLib.SOURCE_REMOVE;
});
loop.run();
if (failure) {
    cat.force_exit();
    fail(failure);
}

const { type, width, height, stride, format } = results;
if (type !== 'raw') fail(`unknown image type ${type}`);
if (!(format in FORMATS)) fail(`unknown pixel format ${format} (a QImage::Format)`);
if (!(width > 0 && height > 0 && stride >= width * 4)) fail(`bad image size ${width}x${height}, stride ${stride}`);
const size = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
if (size !== stride * height) fail(`got ${size} bytes, not ${stride}x${height}`);
const raw = new Uint8Array(size);
let at = 0;
for (const chunk of chunks) {
    raw.set(chunk, at);
    at += chunk.length;
}

const [r, g, b] = FORMATS[format];
const rgb = new Uint8Array(width * height * 3);
for (let y = 0, o = 0; y < height; y++) {
    for (let x = 0, i = y * stride; x < width; x++, i += 4, o += 3) {
        rgb[o] = raw[i + r];
        rgb[o + 1] = raw[i + g];
        rgb[o + 2] = raw[i + b];
    }
}
try {
    GdkPixbuf.Pixbuf.new_from_bytes(new GLib.Bytes(rgb), GdkPixbuf.Colorspace.RGB, false, 8,
        width, height, width * 3).savev(file, 'png', [], []);
} catch (e) {
    fail(`cannot write ${file}: ${e.message}`);
}
