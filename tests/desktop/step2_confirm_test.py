"""Step 2 opened and confirmed by a user leaves every key of ParGen.xml as it was,
including a device name longer than the field accepts by typing and a list
index outside its list."""

import os
import sys
import tempfile
import xml.etree.ElementTree as ET

from desktop_driver import Program

PAR_GEN = {
    "OPC_UA_Client_IP1": "10", "OPC_UA_Client_IP2": "1", "OPC_UA_Client_IP3": "2", "OPC_UA_Client_IP4": "30",
    "OPC_UA_Client_SM1": "255", "OPC_UA_Client_SM2": "255", "OPC_UA_Client_SM3": "0", "OPC_UA_Client_SM4": "0",
    "OPC_UA_Client_GAT1": "10", "OPC_UA_Client_GAT2": "1", "OPC_UA_Client_GAT3": "2", "OPC_UA_Client_GAT4": "254",
    "OPC_UA_Client_EN_GAT": "1",
    "Eth_Conn_Device_Name": "Gateway of the north line, cabinet 14 B",
    "Eth_Conn_DHCP_Cable": "0", "Eth_Conn_DHCP_WiFi": "1", "Eth_Conn_Enable_DNS": "1",
    "Eth_Conn_Primary_DNS1": "1", "Eth_Conn_Primary_DNS2": "1", "Eth_Conn_Primary_DNS3": "1",
    "Eth_Conn_Primary_DNS4": "1",
    "Eth_Conn_Secondary_DNS1": "9", "Eth_Conn_Secondary_DNS2": "9", "Eth_Conn_Secondary_DNS3": "9",
    "Eth_Conn_Secondary_DNS4": "9",
    "MODBUS_SLAVE_SERIAL": "1", "MODBUS_SLAVE_BAUDRATE": "12", "MODBUS_SLAVE_PARITY": "2",
    "MODBUS_SLAVE_STOPBITS": "0", "MODBUS_SLAVE_IDDEVICE": "17", "MODBUS_SLAVE_READ_INPUT_REGISTER": "0",
    "NTP_Server_URL": "ntp.plant.example", "NTP_Poll_Time": "3600",
}


def keys(path):
    return {key.tag: key.text or "" for key in ET.parse(path).getroot()}


def main(program, workspace):
    project = os.path.join(workspace, "PROJECTS", "Line1")
    os.makedirs(os.path.join(project, "bin"))
    with open(os.path.join(workspace, "Lantrov.xml"), "w") as f:
        f.write("<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj></Conf_Settings>")
    par_gen = os.path.join(project, "ParGen.xml")
    with open(par_gen, "w") as f:
        f.write("<Par_Gen>" + "".join("<%s>%s</%s>" % (k, v, k) for k, v in PAR_GEN.items()) + "</Par_Gen>")
    before = os.stat(par_gen).st_ino

    program = Program(program, workspace)
    try:
        program.press("push button", "Set Communication")
        ok = program.press("push button", "OK")
        program.wait_hidden(ok)
    finally:
        program.stop()

    # The save replaces the file by a new one, so a new inode shows that OK saved.
    assert os.stat(par_gen).st_ino != before, "OK did not save ParGen.xml"
    after = keys(par_gen)
    changed = {k: (v, after.get(k)) for k, v in PAR_GEN.items() if after.get(k) != v}
    assert not changed, "keys changed by opening and confirming Step 2: %r" % changed
    assert set(after) == set(PAR_GEN), "keys added: %r" % (set(after) - set(PAR_GEN))


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as workspace:
        try:
            main(sys.argv[1], workspace)
        except AssertionError as failure:
            print("FAILED:", failure)
            print("0 passed, 1 failed")
            sys.exit(1)
    print("1 passed, 0 failed")
