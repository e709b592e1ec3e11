"""Step 4 as a user does it: the address typed into the update window, Execute,
the real updater beside the program and lantrov-device-sim on a loopback
address of its own; the device ends up holding the firmware and both banks,
and the address is offered again after a restart."""

import os
import random
import shutil
import subprocess
import sys
import tempfile

from desktop_driver import Program, wait_for

FIRMWARE = bytes((i * 7 + i // 251) & 0xFF for i in range(64 * 1024))


def start_simulator(simulator, dump):
    """lantrov-device-sim on a 127.x.y.z address no other test uses; gives the process and the address."""
    for _ in range(20):
        address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(2, 254))
        sim = subprocess.Popen([simulator, "--dump", dump, "--address", address], stdout=subprocess.PIPE, text=True)
        if "ready" in sim.stdout.readline():
            return sim, address
        sim.kill()
        sim.wait()
    raise AssertionError("the simulator did not start on any address")


def echo_permitted():
    """Whether this system lets the program send ICMP echo requests (root, CAP_NET_RAW or ping_group_range)."""
    if os.geteuid() == 0:
        return True
    with open("/proc/sys/net/ipv4/ping_group_range") as f:
        low, high = (int(v) for v in f.read().split())
    return any(low <= g <= high for g in [os.getegid()] + os.getgroups())


def running(path):
    """Whether a process runs the program file at `path`."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/exe" % pid) == path:
                return True
        except OSError:
            pass
    return False


def type_into(program, hint, text):
    field = program.find("text", hint)
    field.queryEditableText().setTextContents(text)


def main(program, updater, simulator, workspace):
    dump = os.path.join(workspace, "device")
    os.makedirs(dump)
    os.makedirs(os.path.join(workspace, "MASTER"))
    with open(os.path.join(workspace, "MASTER", "SimQ7R41.sim"), "wb") as f:
        f.write(FIRMWARE)
    project = os.path.join(workspace, "PROJECTS", "Line1")
    os.makedirs(os.path.join(project, "bin"))
    with open(os.path.join(workspace, "Lantrov.xml"), "w") as f:
        f.write("<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj></Conf_Settings>")
    updater_copy = os.path.join(workspace, "Ethernet_Update")
    shutil.copy2(updater, updater_copy)

    sim, address = start_simulator(simulator, dump)
    try:
        user = Program(program, workspace)
        try:
            user.press("push button", "Update Device UDP")
            octets = address.split(".")
            for hint, octet in zip(["Insert first byte of IP Address", "Insert second byte of IP Address",
                                    "Insert third byte of IP Address", "Insert fourth byte of IP Address"], octets):
                type_into(user, hint, octet)
            user.press("push button", "Execute Update Firmware")
            # The device goes to its application after the last operation, and writes its memory then.
            memory_file = os.path.join(dump, "memory.bin")
            wait_for("the device's memory", lambda: os.path.exists(memory_file), timeout=120)
            # The updater closes itself after success; until then the configurator waits for it.
            wait_for("the updater to close", lambda: not running(updater_copy), timeout=60)
            cancel = user.press("push button", "Cancel")
            user.wait_hidden(cancel)
        finally:
            user.stop()
    finally:
        sim.terminate()
        sim.wait()

    with open(os.path.join(dump, "memory.bin"), "rb") as f:
        memory = f.read()
    with open(os.path.join(project, "bin", "bank1.bin"), "rb") as f:
        bank1 = f.read()
    with open(os.path.join(project, "bin", "bank2.bin"), "rb") as f:
        bank2 = f.read()
    assert len(memory) == 0x100000, "memory.bin holds %d bytes" % len(memory)
    assert memory[0x8000:0x8000 + len(FIRMWARE)] == FIRMWARE, "the firmware differs in the device"
    assert len(bank1) == 2048 and memory[0x7000:0x7000 + 2048] == bank1, "bank 1 differs in the device"
    assert memory[0x80000:0x80000 + len(bank2)] == bank2, "bank 2 differs in the device"

    # Closed by the user's system: the settings keep the address for the next start.
    with open(os.path.join(workspace, "Lantrov.xml")) as f:
        settings = f.read()
    assert "<ipaddress>%s</ipaddress>" % address in settings, "the address was not saved: " + settings


if __name__ == "__main__":
    if not echo_permitted():
        print("SKIPPED: the update window checks the device with ICMP echo, which this user may not send")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as workspace:
        try:
            main(sys.argv[1], sys.argv[2], sys.argv[3], workspace)
        except AssertionError as failure:
            print("FAILED:", failure)
            print("0 passed, 1 failed")
            sys.exit(1)
    print("1 passed, 0 failed")
