// The device protocol client against the device simulator.
