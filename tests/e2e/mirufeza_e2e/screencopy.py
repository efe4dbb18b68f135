"""Every frame a wlroots compositor (sway) shows on its output, copied as it is shown: a small
Wayland client of the wlr-screencopy protocol, written straight on the wire (no Python binding of
libwayland is packaged). Each copy waits for the output's next frame with damage, so that every
frame that changed the output is copied once; the next copy is asked for (into a second buffer)
before a copied frame is looked at.

Frames(socket).run(seconds, look) calls look(width, height, stride, pixels, shown, asked) for each
frame, with the pixels as a memoryview of 32-bit little-endian XRGB words (bytes B, G, R, X), the
time the compositor showed the frame and the time this copy was asked for (both CLOCK_MONOTONIC,
Python's time.monotonic(), in seconds). A frame shown after the one copied before and before this
copy was asked for was not copied: a client that falls behind (a loaded machine) misses frames,
and shown and asked tell when."""
import array
import mmap
import os
import select
import socket as sockets
import struct
import time

SHM_FORMAT_XRGB8888 = 1
SHM_FORMAT_ARGB8888 = 0


class ProtocolError(Exception):
    pass


class Frames:
    def __init__(self, path):
        self.connection = sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM)
        self.connection.connect(path)
        self.next_id = 2  # 1 is the display
        self.incoming = b""
        self.fds = []
        self.handlers = {}  # object id -> function(opcode, payload)
        self.globals = {}
        self.frame = None
        self.buffer_info = None
        self.copied = []  # (copied, shown) per answer
        self.failed = 0
        self.asked_at = 0.0

    # The wire: a header of the object's id and (size << 16 | opcode), then the arguments.
    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, payload=b"", fds=()):
        message = struct.pack("<II", target, (8 + len(payload)) << 16 | opcode) + payload
        if fds:
            self.connection.sendmsg([message], [(sockets.SOL_SOCKET, sockets.SCM_RIGHTS, array.array("i", fds))])
        else:
            self.connection.sendall(message)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def receive(self, timeout):
        ready, _, _ = select.select([self.connection], [], [], timeout)
        if not ready:
            return False
        data, ancillary, _, _ = self.connection.recvmsg(65536, sockets.CMSG_SPACE(16 * 4))
        if not data:
            raise ProtocolError("the compositor closed the connection")
        for level, kind, fd_data in ancillary:
            if level == sockets.SOL_SOCKET and kind == sockets.SCM_RIGHTS:
                fds = array.array("i")
                fds.frombytes(fd_data[:len(fd_data) - len(fd_data) % 4])
                for fd in fds:
                    os.close(fd)  # nothing this client reads comes with descriptors
        self.incoming += data
        while len(self.incoming) >= 8:
            target, word = struct.unpack_from("<II", self.incoming)
            size = word >> 16
            if len(self.incoming) < size:
                break
            payload = self.incoming[8:size]
            self.incoming = self.incoming[size:]
            handler = self.handlers.get(target)
            if handler:
                handler(word & 0xFFFF, payload)
        return True

    def roundtrip(self):
        done = []
        callback = self.new_id()
        self.handlers[callback] = lambda opcode, payload: done.append(True)
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while not done:
            if not self.receive(5):
                raise ProtocolError("no answer to a roundtrip")
        del self.handlers[callback]

    def display_event(self, opcode, payload):
        if opcode == 0:  # error
            object_id, code, length = struct.unpack_from("<III", payload)
            raise ProtocolError(f"error {code} on object {object_id}: {payload[12:12 + length - 1].decode()}")

    def registry_event(self, opcode, payload):
        if opcode == 0:  # global: name, interface, version
            name, length = struct.unpack_from("<II", payload)
            interface = payload[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", payload, 8 + length + (-length % 4))[0]
            self.globals.setdefault(interface, (name, version))

    def bind(self, interface, version):
        name, offered = self.globals[interface]
        new = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + self.string(interface)
                  + struct.pack("<II", min(version, offered), new))
        return new

    def setup(self):
        self.handlers[1] = self.display_event
        self.registry = self.new_id()
        self.handlers[self.registry] = self.registry_event
        self.send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.roundtrip()
        for needed in ("wl_shm", "wl_output", "zwlr_screencopy_manager_v1"):
            if needed not in self.globals:
                raise ProtocolError(f"the compositor offers no {needed}")
        self.shm = self.bind("wl_shm", 1)
        self.output = self.bind("wl_output", 1)
        self.manager = self.bind("zwlr_screencopy_manager_v1", 2)
        self.roundtrip()

    def frame_event(self, opcode, payload):
        if opcode == 0:  # buffer: format, width, height, stride
            self.buffer_info = struct.unpack_from("<IIII", payload)
        elif opcode == 2:  # ready: the time it was shown, seconds in two words and nanoseconds
            high, low, nanoseconds = struct.unpack_from("<III", payload)
            self.copied.append((True, (high << 32 | low) + nanoseconds / 1e9))
        elif opcode == 3:  # failed
            self.failed += 1
            self.copied.append((False, None))

    def ask(self):
        """Asks for the next frame with damage, into the buffer not being looked at."""
        self.asked_at = time.monotonic()
        self.frame = self.new_id()
        self.handlers[self.frame] = self.frame_event
        self.send(self.manager, 0, struct.pack("<IiI", self.frame, 0, self.output))  # capture_output
        if self.buffers:
            self.send(self.frame, 2, struct.pack("<I", self.buffers[self.target]))  # copy_with_damage

    def make_buffers(self):
        format_, width, height, stride = self.buffer_info
        size = stride * height
        for _ in range(2):
            fd = os.memfd_create("screencopy")
            os.ftruncate(fd, size)
            self.maps.append(mmap.mmap(fd, size))
            pool = self.new_id()
            self.send(self.shm, 0, struct.pack("<I", pool) + struct.pack("<i", size), fds=[fd])  # create_pool
            os.close(fd)
            buffer = self.new_id()
            self.send(pool, 0, struct.pack("<IiiiiI", buffer, 0, width, height, stride, format_))
            self.send(pool, 1)  # the pool goes; the buffer stays
            self.buffers.append(buffer)

    def run(self, seconds, look):
        """Copies every changed frame for that long; returns (frames copied, copies failed)."""
        self.setup()
        self.buffers, self.maps, self.target = [], [], 0
        self.ask()
        while self.buffer_info is None:
            if not self.receive(5):
                raise ProtocolError("no buffer offered")
        self.make_buffers()
        self.send(self.frame, 2, struct.pack("<I", self.buffers[0]))
        format_, width, height, stride = self.buffer_info
        views = [memoryview(m) for m in self.maps]
        count = 0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.receive(max(0.0, min(0.1, end - time.monotonic())))
            while self.copied:
                ok, shown = self.copied.pop(0)
                done, copied_into, asked = self.frame, self.target, self.asked_at
                self.send(done, 1)  # destroy
                del self.handlers[done]
                self.target = 1 - self.target
                self.ask()
                if ok:
                    count += 1
                    look(width, height, stride, views[copied_into], shown, asked)
        for view in views:
            view.release()
        return count, self.failed

    def close(self):
        self.connection.close()
