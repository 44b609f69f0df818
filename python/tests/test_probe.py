"""The probe helpers of a virtual board, each against what the firmware sees or does."""

import time

import pytest

from kestrevane import ProbeError, SpiFrame


def test_the_display_shows_the_banner(board):
    assert board.probe.lcd() == ("Kestrevane mode ", "wait for command")


def test_level_and_drive(board):
    switch = board.DigitalIn("p5", name="switch")  # with its pull-down
    assert board.probe.level("p5") == 0
    board.probe.drive("p5", 1)
    assert switch.read() == 1
    board.probe.drive("p5", 0)
    assert switch.read() == 0
    board.probe.drive("p5", None)
    assert board.probe.level("p5") == 0
    assert board.probe.level("p30") == 1  # untouched since reset: its pull-up
    assert board.probe.function("p5") == "gpio-in"


def test_voltage_on_an_analog_input(board):
    sensor = board.AnalogIn("p15")
    board.probe.voltage("p15", 3.3)
    assert sensor.read_u16() == 0xFFFF
    board.probe.voltage("p15", 1.2)
    assert abs(sensor.read() - 1.2 / 3.3) < 1 / 4095


def test_dac_and_pwm_registers(board):
    board.AnalogOut("p18").write_u16(0x8000)
    assert board.probe.dac() == 512
    board.PwmOut("p21").pulsewidth_ms(1)
    assert board.probe.pwm()[6] == 0  # the period under way keeps its pulse
    board.probe.time_advance(20000)
    assert board.probe.pwm() == (480000, 0, 0, 0, 0, 0, 24000)


def test_uart_send_sent_and_baud(board):
    serial = board.Serial("p9", "p10", name="ser")
    uart = board.probe.uart(3)
    assert uart.baud() == 9600
    serial.baud(115200)
    assert abs(uart.baud() - 115200) < 115200 * 0.005
    uart.send("hi\n")
    assert [serial.getc() for _ in range(3)] == [ord("h"), ord("i"), 10]
    uart.send(b"\xff")
    assert serial.getc() == 0xFF
    serial.putc(ord("A"))
    serial.puts("bc")
    assert uart.sent() == b"Abc"
    assert uart.sent() == b""  # only what came since the last look


def test_spi_reply_and_log(board):
    device = board.SPI("p5", "p6", "p7", name="dev")  # SSP1
    spi = board.probe.spi(1)
    assert device.write(0x42) == 0x42  # a loopback until it is given replies
    spi.reply([0xA5, 0x1234])
    device.format(16, 3)
    assert [device.write(1), device.write(2)] == [0xA5, 0x1234]
    assert spi.log() == [SpiFrame(8, 0, 1000000, 0x42, 0x42), SpiFrame(16, 3, 1000000, 1, 0xA5),
                         SpiFrame(16, 3, 1000000, 2, 0x1234)]
    assert spi.log() == []


def test_time_advance_puts_an_exact_interval_between_two_commands(board):
    timer = board.Timer(name="t")
    # With the virtual clock a start and a stop cost the same microseconds each time (the
    # answer and the next line on the wire): the interval is the difference between a
    # measurement with the advance and one without.
    timer.start()
    timer.stop()
    without = timer.read_us()
    timer.reset()
    timer.start()
    board.probe.time_advance(1_000_000)
    timer.stop()
    assert timer.read_us() - without == 1_000_000
    before = board.probe.time()
    board.probe.time_advance(5)
    assert board.probe.time() == before + 5


def test_state_shows_a_board_that_waits_for_its_next_command(board):
    # Said once the firmware polls its empty console receiver, a moment after its last answer.
    deadline = time.monotonic() + 30
    while board.probe.state() != "waiting uart 0":
        assert time.monotonic() < deadline, board.probe.state()
        time.sleep(0.005)


@pytest.mark.parametrize("helper", [lambda p: p.uart(9).baud(), lambda p: p.spi(7).log(),
                                    lambda p: p.time_advance(-1), lambda p: p.voltage("p15", 5)])
def test_out_of_range_requests_are_probe_errors(board, helper):
    with pytest.raises(ProbeError):
        helper(board.probe)


@pytest.mark.parametrize("pin, setup, channel", [
    ("p21", lambda pwm: (pwm.period_ms(4), pwm.write(0.5)), (4000.0, 0.5)),
    ("LED1", lambda pwm: pwm.pulsewidth(0.005), (20000.0, 0.25)),  # 20 ms until a period is set
    ("p26", lambda pwm: (pwm.period(0.001), pwm.pulsewidth_ms(2)), (1000.0, 1.0)),  # longer than the period
])
def test_a_pwm_channel_in_microseconds_and_a_fraction(board, pin, setup, channel):
    setup(board.PwmOut(pin))
    board.probe.time_advance(40000)  # to the end of the period under way, which takes the pulse
    assert board.probe.pwm_channel(pin) == channel


def test_a_pin_that_is_no_pwm_output_has_no_channel(board):
    board.DigitalOut("p21")
    with pytest.raises(ProbeError, match="p21 is no PWM output \\(it is gpio-out\\)"):
        board.probe.pwm_channel("p21")
