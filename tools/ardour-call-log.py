# gdb script: runs an ardour7-export under gdb and logs what a VST3 plug-in asks of Ardour's host
# objects (component handler, host application, messages), with the calling thread, the time since
# the start and the call's first frames, beside the export's milestones (session and butler steps,
# activation, latency, the block sizes of the process calls) to place them in time.
#
#   CALL_LOG_FILE=calls.log gdb -q -batch -x tools/ardour-call-log.py \
#       --args /bin/sh "$(command -v ardour7-export)" EXPORT_ARGUMENTS...
#
# Every breakpoint logs its first hits and counts the others; the counts close the log. gdb exits
# with the export's status, or 134 with every thread's stack in the log when the export crashes or
# is interrupted (SIGINT).
import os
import time

import gdb

log = open(os.environ["CALL_LOG_FILE"], "w", buffering=1)
started = time.monotonic()
exit_code = [None]
points = []


def thread_name():
    thread = gdb.selected_thread()
    return "%d %s" % (thread.num, thread.name or "?") if thread else "gdb"


def write(text):
    log.write("%8.3f [%s] %s\n" % (time.monotonic() - started, thread_name(), text))


def argument(name, kind):
    value = gdb.parse_and_eval("$" + name)
    if kind == "double":
        return "%g" % float(value["v2_double"][0])
    if kind == "float":
        return "%g" % float(value["v4_float"][0])
    if kind == "string":
        return '"%s"' % value.cast(gdb.lookup_type("char").pointer()).string()[:64]
    if kind == "tuid":
        data = gdb.selected_inferior().read_memory(int(value), 16)
        return bytes(data).hex()
    return "%d" % int(value.cast(gdb.lookup_type("int")))


# Frames that start every thread of their library rather than name one.
thread_entries = ("_", "start_thread", "clone", "operator()", "juce::juce_threadEntryPoint",
                  "juce::Thread::threadEntryPoint")


def describe(frame):
    library = os.path.basename(gdb.solib_name(frame.pc()) or "exe")
    return "%s:%s" % (library, (frame.name() or hex(frame.pc()))[:90])


def caller_frames(count):
    """The first `count` callers, then the function the thread started in, which names the thread."""
    frames = []
    frame = gdb.newest_frame().older()
    while frame is not None and len(frames) < count:
        frames.append(describe(frame))
        frame = frame.older()
    root = None
    while frame is not None:
        if not (frame.name() or "_").startswith(thread_entries):
            root = frame
        frame = frame.older()
    if root is not None:
        frames.append("... thread runs in %s" % describe(root))
    return frames


class Point(gdb.Breakpoint):
    """Logs the first `limit` calls of one function with the named argument registers; with `changes`
    only the calls whose arguments differ from the last logged ones, with `result` also the value
    the call returns."""

    def __init__(self, function, arguments=(), frames=0, limit=20, changes=False, result=False):
        super().__init__("'%s'" % function, internal=True)
        self.function, self.arguments, self.frames, self.limit = function, arguments, frames, limit
        self.changes, self.result = changes, result
        self.name = function[: function.rindex("(")]
        self.calls = self.logged = 0
        self.last = None
        points.append(self)

    def stop(self):
        self.calls += 1
        if self.logged >= self.limit:
            return False
        try:
            values = " ".join("%s=%s" % (label, argument(name, kind)) for label, name, kind in self.arguments)
            if self.changes and values == self.last:
                return False
            self.last = values
            self.logged += 1
            write("%s %s" % (self.name, values))
            for line in caller_frames(self.frames):
                log.write("             <- %s\n" % line)
            if self.result:
                Result(self.name)
        except gdb.error as error:
            write("%s (not read: %s)" % (self.function, error))
        return False


class Result(gdb.FinishBreakpoint):
    """Logs the integer a call returns (without debugging information for its type)."""

    def __init__(self, function):
        super().__init__(gdb.newest_frame(), internal=True)
        self.function = function

    def stop(self):
        write("%s returned %d" % (self.function, int(gdb.parse_and_eval("$rax")) & 0xFFFFFFFF))
        return False


def on_exit(event):
    exit_code[0] = event.exit_code if hasattr(event, "exit_code") else 0


gdb.events.exited.connect(on_exit)
gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set breakpoint pending on")
gdb.execute("set print thread-events off")
gdb.execute("set print inferior-events off")
gdb.execute("handle all nostop noprint pass")
gdb.execute("handle SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL stop print")

handler = "Steinberg::VST3PI::"
# What the plug-in asks of the host.
Point(handler + "restartComponent(int)", [("flags", "rsi", "int")], frames=12, limit=50)
Point(handler + "beginEdit(unsigned int)", [("id", "rsi", "int")], frames=6)
Point(handler + "performEdit(unsigned int, double)", [("id", "rsi", "int"), ("value", "xmm0", "double")],
      frames=6)
Point(handler + "endEdit(unsigned int)", [("id", "rsi", "int")], frames=6)
Point(handler + "setDirty(unsigned char)", [("dirty", "rsi", "int")], frames=6)
Point(handler + "requestOpenEditor(char const*)", frames=6)
Point(handler + "startGroupEdit()", frames=6)
Point(handler + "notifyProgramListChange(int, int)", [("list", "rsi", "int"), ("program", "rdx", "int")], frames=6)
Point(handler + "notifyUnitSelection(int)", [("unit", "rsi", "int")], frames=6)
Point(handler + "resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*)", frames=6)
Point(handler + "queryInterface(char const*, void**)", [("iid", "rsi", "tuid")], frames=3)
Point("Steinberg::HostApplication::getName(char16_t*)", frames=3)
Point("Steinberg::HostApplication::createInstance(char*, char*, void**)",
      [("cid", "rsi", "tuid"), ("iid", "rdx", "tuid")], frames=3)
Point("Steinberg::PlugInterfaceSupport::isPlugInterfaceSupported(char const*)", [("iid", "rsi", "tuid")],
      frames=3)
Point("Steinberg::ConnectionProxy::notify(Steinberg::Vst::IMessage*)", frames=6)
Point("Steinberg::HostMessage::setMessageID(char const*)", [("id", "rsi", "string")], frames=3)
# The export's milestones and what Ardour asks of the plug-in.
Point(handler + "activate()")
Point(handler + "deactivate()")
Point(handler + "set_block_size(int)", [("size", "rsi", "int")])
Point(handler + "update_processor()")
Point(handler + "load_state(Steinberg::RAMStream&)")
Point(handler + "set_parameter(unsigned int, float, int, bool)",
      [("index", "rsi", "int"), ("value", "xmm0", "float")])
Point(handler + "plugin_latency()", limit=10)
# What the host's activation reaches in a JUCE plug-in, and from which thread.
Point("juce::JuceVST3Component::setActive(unsigned char)", [("state", "rsi", "int")], frames=6)
Point("non-virtual thunk to juce::JuceVST3Component::setProcessing(unsigned char)", [("state", "rsi", "int")],
      frames=6)
# The plug-in's own latency: set by the plug-in, read by the host.
Point("juce::AudioProcessor::setLatencySamples(int)", [("samples", "rsi", "int")], frames=8, limit=50)
# Ardour asks the IAudioProcessor that the plug-in's component wrapper hands out.
Point("non-virtual thunk to (anonymous namespace)::BlockSplittingComponent::getLatencySamples()",
      frames=3, limit=50, result=True)
Point(handler + "process(float**, float**, unsigned int)", [("samples", "rcx", "int")], limit=50,
      changes=True)
Point("ARDOUR::Session::pre_export()")
Point("ARDOUR::Session::start_audio_export(long, bool, bool)", [("position", "rsi", "int")], frames=4, result=True)
Point("ARDOUR::Session::butler_transport_work(bool)")
Point("ARDOUR::Session::non_realtime_stop(bool, int, bool&, bool)")
Point("ARDOUR::Session::non_realtime_locate()")
Point("ARDOUR::Session::update_latency_compensation(bool, bool)", frames=4)
Point("ARDOUR::Session::update_latency(bool)", frames=4)
Point("ARDOUR::Butler::schedule_transport_work()", frames=3)
Point("ARDOUR::Butler::wait_until_finished()", frames=2, limit=5)
Point("ARDOUR::Session::process_export(unsigned int)", limit=2)
Point("ARDOUR::Session::finalize_audio_export(ARDOUR::TransportRequestSource)")


def export():
    write("export starts")
    gdb.execute("run")
    if exit_code[0] is None:
        # Stopped by a crash or an interrupt: record every thread, then end the export.
        write("export stopped by a signal")
        log.write(gdb.execute("thread apply all bt 30", to_string=True))
        gdb.execute("kill")
        exit_code[0] = 134
    for point in points:
        if point.calls > point.logged:
            log.write("%s: %d calls, %d not shown\n" % (point.function, point.calls, point.calls - point.logged))
    log.write("exit %d\n" % exit_code[0])


try:
    export()
except gdb.error as error:
    # A failure of the log itself must not pass for a finished export.
    log.write("call log failed: %s\n" % error)
    exit_code[0] = 1
log.close()
gdb.execute("quit %d" % exit_code[0])
