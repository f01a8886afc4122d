#!/usr/bin/python3
"""KELVARO's CSV exchange against CHIRP's own generic CSV driver.

Usage: chirp_client_test.py KELVARO_BINARY

CHIRP loads KELVARO's exports and every memory is compared with the bank; files that CHIRP
saves are imported; banks taken out as CSV, and through CHIRP, come back as the same bank
files. Exits 77 (skipped) when CHIRP is not installed: apt-get install chirp.
"""

import decimal
import os
import subprocess
import sys
import tempfile
import unittest

# CHIRP's driver writes its files in the locale's encoding; the exchange is UTF-8.
if sys.flags.utf8_mode == 0:
    os.execv(sys.executable, [sys.executable, "-X", "utf8"] + sys.argv)

SCRATCH = tempfile.TemporaryDirectory(prefix="kelvaro-chirp-")
os.environ["HOME"] = SCRATCH.name  # whatever CHIRP may keep, it keeps here
try:
    from chirp import chirp_common, import_logic, memmap
    from chirp.drivers.generic_csv import CSVRadio
except ImportError as missing:
    print("SKIPPED: CHIRP's CSV driver is not installed (%s); apt-get install chirp" % missing)
    sys.exit(77)

KELVARO = None


# Bank files as KELVARO writes them: code page 437, CR LF, a final Ctrl-Z. Frequencies are
# given as the file writes them (seven significant digits, or exactly where those cannot hold
# the frequency).
class Bank:
    def __init__(self, number, description, count, first):
        self.number = number
        self.description = description
        self.count = count
        self.first = first
        self.channels = {}

    def channel(self, number, frequency, mode="", location="", description="", other=""):
        self.channels[number] = (frequency, mode, location, description, other)
        return self

    @property
    def slot_base(self):
        return 0 if self.first in range(0, 1000, 100) else 1

    def file_bytes(self):
        def text(value, width):
            return '"' + value[:width].ljust(width) + '"'

        lines = ['%d,"%s"' % (self.number, self.description), "%d,%d" % (self.count, self.first)]
        for slot in range(self.slot_base, self.count + 1):
            number = slot + self.first - self.slot_base
            if number not in self.channels:
                lines.append('%d,"","","","",""' % number)
                continue
            frequency, mode, location, description, other = self.channels[number]
            lines.append("%d" % number)
            lines.append("%s,%s,%s" % (frequency, text(mode, 3), text(location, 15)))
            lines.append("%s,%s" % (text(description, 20), text(other, 25)))
        return ("\r\n".join(lines) + "\r\n").encode("cp437") + b"\x1a"

    def options(self):
        return ["--description", self.description, "--first-channel", str(self.first),
                "--channels", str(self.count)]


def hertz(frequency):
    return int(decimal.Decimal(frequency) * 1000000)


def police():
    bank = Bank(3, "Police and fire", 12, 1)
    bank.channel(1, "154.135", "FM", "Downtown", "Dispatch", "Channel A")
    bank.channel(2, "151.1375", "NFM", "County", "Sheriff, north", "")
    bank.channel(7, "460.025", "AM", "", "Tactical", "Encrypted at times")
    bank.channel(12, "1240.0125", "USB", "Hill", "Beacon", "")
    return bank


def every_slot_from_100():
    bank = Bank(0, "EVERY SLOT OF A ROW IN USE", 105, 100)
    for number in range(100, 206):
        frequency = ("%.3f" % (118 + 0.025 * number)).rstrip("0").rstrip(".")
        bank.channel(number, frequency, "AM", "AIRPORT TOWER",
                     "APPROACH %d" % number, "RUNWAY 27")
    return bank


def odd_texts():
    bank = Bank(14, "Caf\u00e9 \u00bd \u2554\u2550\u2557", 105, 0)
    bank.channel(0, "146.52", "NBF", "\u00c7\u00fc\u00e9 \u00e2\u00e4\u00e0 \u00b0\u00b1\u00b2",
                 "\u2591\u2592\u2593 \u2502\u2524 \u00a5\u0192", "\u03b1\u00df\u0393\u03c0 "
                 "\u221e\u2229\u2261 , ' \u00a0")
    bank.channel(105, "9999.999", "XYZ", "LOCATION FIFTEE", "DESCRIPTION TWENTY..",
                 "OTHER | INFORMATION, 25 C")
    return bank


def four_decimals():
    bank = Bank(2, "FOUR DECIMALS", 10, 1)
    for number, frequency in enumerate(["151.1375", "1240.0125", "851.0125", "162.4",
                                        "27.185", ".5", "9999.9875"], start=1):
        bank.channel(number, frequency, "FM", "", "CH %d" % number, "")
    return bank


def every_path():
    # The frequencies a scanner owner types and imports, 6.25 kHz channels and the hertz among
    # them.
    bank = Bank(6, "EVERY PATH", 16, 1)
    for number, frequency in enumerate(["154.135", "462.5625", "30", "1240.0125", "1234.5678",
                                        "2048.0375", "2999.9625", "769.40625", "851.00625",
                                        "1296.1005", ".5", "146.520001", "935.003125",
                                        "9999.999999"], start=1):
        bank.channel(number, frequency, "FM", "", "CH %d" % number, "")
    return bank


def empty_bank():
    return Bank(1, "NOTHING TYPED YET", 10, 1)


def scanner():
    """Banks 0, 3 and 15 of a scanner, slot bases 0 and 1, texts as wide as their fields."""
    fire = Bank(0, "FIRE AND RESCUE, ALL COUNTY", 105, 100)
    for number in (100, 150, 205):
        frequency = ("%.4f" % (453 + number / 80)).rstrip("0").rstrip(".")
        fire.channel(number, frequency, "NFM", "COUNTY LINE %03d" % number,
                     "FIRE GROUND, TAC %03d" % number, "OTHER INFORMATION, 25 CH.")
    air = Bank(15, "AIR", 20, 901)
    air.channel(901, "118.1", "AM", "TOWER", "GROUND", "")
    air.channel(920, "121.5", "AM", "", "GUARD", "Emergency")
    return {"FIRE.#0": fire, "POLICE.#3": police(), "AIR.#15": air}


def radio_round_trip(csv_path, saved_path, change):
    """The CSV copied into a radio's memory image as CHIRP copies memories into a radio, the
    change made on the radio, and the radio's memories saved by CHIRP as CSV again. The radio
    is a Yaesu FT-7800 (names of six capitals, no comments)."""
    from chirp.drivers.ft7800 import FT7800Radio
    source = chirp_load(csv_path)
    radio = FT7800Radio(memmap.MemoryMapBytes(b"\xff" * FT7800Radio._memsize))
    for memory in used(source):
        radio.set_memory(import_logic.import_mem(radio, source.get_features(), memory,
                                                 {"number": memory.number}))
    change(radio)
    # The image's other memories are blank flash, which the driver is not asked to read.
    in_radio = [radio.get_memory(memory.number) for memory in used(source)]
    back = CSVRadio(None)
    back._blank()
    for memory in in_radio:
        back.set_memory(import_logic.import_mem(back, radio.get_features(), memory,
                                                {"number": memory.number}))
    back.save(saved_path)
    return in_radio


def kelvaro(*arguments, expect=0):
    done = subprocess.run([KELVARO] + list(arguments), capture_output=True, stdin=subprocess.DEVNULL)
    if done.returncode != expect:
        raise AssertionError("kelvaro %s: status %d, %s" % (" ".join(arguments), done.returncode,
                                                            done.stderr.decode(errors="replace")))
    return done


def chirp_load(path):
    radio = CSVRadio(None)
    radio._blank()
    with open(path, newline="", encoding="utf-8") as csv_file:
        radio._load(csv_file)
    return radio


def used(radio):
    return [memory for memory in radio.get_memories() if not memory.empty]


class ChirpExchange(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(dir=SCRATCH.name)

    def path(self, name):
        return os.path.join(self.directory, name)

    def write_bank(self, bank, name):
        with open(self.path(name), "wb") as bank_file:
            bank_file.write(bank.file_bytes())
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as any_file:
            return any_file.read()

    def test_chirp_loads_every_channel_of_an_export(self):
        modes = {"FM": "FM", "NFM": "NFM", "AM": "AM", "USB": "USB", "NBF": "NFM", "XYZ": "Auto"}
        for make in (police, every_slot_from_100, odd_texts, four_decimals, every_path):
            bank = make()
            with self.subTest(bank=bank.description):
                kelvaro("export", self.write_bank(bank, "BANK.#%d" % bank.number),
                        self.path("bank.csv"))
                radio = chirp_load(self.path("bank.csv"))
                self.assertEqual(radio.errors, [])
                memories = used(radio)
                self.assertEqual(sorted(memory.number for memory in memories),
                                 sorted(bank.channels))
                for memory in memories:
                    frequency, mode, location, description, other = bank.channels[memory.number]
                    self.assertEqual(memory.freq, hertz(frequency), memory)
                    self.assertEqual(memory.mode, modes[mode], memory)
                    self.assertEqual(memory.name, description.rstrip(" "), memory)
                    comment = (location.rstrip(" ") + " | " + other.rstrip(" ")).rstrip(" ")
                    self.assertEqual(memory.comment, comment if location + other else "", memory)
                    self.assertEqual(memory.duplex, "")
                    self.assertEqual(memory.tmode, "")

    def test_a_file_chirp_saved_is_imported(self):
        radio = CSVRadio(None)
        radio._blank()
        for number, frequency, mode, name, comment in [
                (5, 154130000, "FM", "Dispatch", "Downtown | Channel A"),
                (6, 151137500, "NFM", "Sheriff, north", "A comment of CHIRP's own, long"),
                (8, 1240012500, "RTTY", "Caf\u00e9 \u2603", ""),
                (9, 27185000, "Auto", "", "| Beacon")]:
            memory = chirp_common.Memory()
            memory.number = number
            memory.freq = frequency
            memory.mode = mode
            memory.name = name
            memory.comment = comment
            memory.duplex = "+"
            memory.tmode = "Tone"
            memory.rtone = 100.0
            radio.set_memory(memory)
        radio.save(self.path("chirp.csv"))

        done = kelvaro("import", self.path("chirp.csv"), self.path("CHIRP.#4"))
        # The snowman is outside code page 437: replaced, and said so.
        self.assertIn(b"line 4, column 2 (Name): 'Caf\xc3\xa9 \xe2\x98\x83' is read as 'Caf\xc3\xa9 ?'",
                      done.stderr)
        expected = Bank(4, "chirp", 5, 5)
        expected.channel(5, "154.13", "FM", "Downtown", "Dispatch", "Channel A")
        expected.channel(6, "151.1375", "NFM", "", "Sheriff, north",
                         "A comment of CHIRP's own, long")
        expected.channel(8, "1240.0125", "RTY", "", "Caf\u00e9 ?", "")
        expected.channel(9, "27.185", "", "", "", "Beacon")
        self.assertEqual(self.read("CHIRP.#4"), expected.file_bytes())

        kelvaro("import", self.path("chirp.csv"), self.path("CHIRP.#4"), "--force",
                "--description", "From CHIRP", "--first-channel", "1", "--channels", "20")
        expected.description, expected.first, expected.count = "From CHIRP", 1, 20
        self.assertEqual(self.read("CHIRP.#4"), expected.file_bytes())

    def test_chirp_keeps_every_hertz_it_saved(self):
        radio = CSVRadio(None)
        radio._blank()
        for number, frequency in [(1, 851006250), (2, 769406250), (3, 2048037500),
                                  (4, 146520001), (5, 500000)]:
            memory = chirp_common.Memory()
            memory.number = number
            memory.freq = frequency
            memory.mode = "FM"
            memory.name = "CH %d" % number
            radio.set_memory(memory)
        radio.save(self.path("chirp.csv"))

        kelvaro("import", self.path("chirp.csv"), self.path("HERTZ.#1"))
        expected = Bank(1, "chirp", 5, 1)
        for number, frequency in [(1, "851.00625"), (2, "769.40625"), (3, "2048.0375"),
                                  (4, "146.520001"), (5, ".5")]:
            expected.channel(number, frequency, "FM", "", "CH %d" % number, "")
        self.assertEqual(self.read("HERTZ.#1"), expected.file_bytes())

        kelvaro("export", self.path("HERTZ.#1"), self.path("again.csv"))
        again = chirp_load(self.path("again.csv"))
        self.assertEqual([(memory.number, memory.freq) for memory in used(again)],
                         [(1, 851006250), (2, 769406250), (3, 2048037500), (4, 146520001),
                          (5, 500000)])

    def test_banks_come_back_as_the_same_file(self):
        # (bank, whether it goes through CHIRP too: CHIRP loads no file without channels, and
        # keeps only the modes it knows and comments it cannot split back)
        for make, through_chirp in ((police, True), (every_slot_from_100, True),
                                    (odd_texts, False), (four_decimals, True),
                                    (every_path, True), (empty_bank, False)):
            bank = make()
            with self.subTest(bank=bank.description):
                original = self.write_bank(bank, "ORIGINAL.#%d" % bank.number)
                kelvaro("export", original, self.path("out.csv"))
                kelvaro("import", self.path("out.csv"), self.path("BACK.#%d" % bank.number),
                        "--force", *bank.options())
                self.assertEqual(self.read("BACK.#%d" % bank.number), bank.file_bytes())
                if not through_chirp:
                    continue
                radio = chirp_load(self.path("out.csv"))
                radio.save(self.path("chirp.csv"))
                kelvaro("import", self.path("chirp.csv"), self.path("CHIRP.#%d" % bank.number),
                        "--force", *bank.options())
                self.assertEqual(self.read("CHIRP.#%d" % bank.number), bank.file_bytes())


class WholeScanner(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(dir=SCRATCH.name)

    def path(self, name):
        return os.path.join(self.directory, name)

    def read(self, name):
        with open(self.path(name), "rb") as any_file:
            return any_file.read()

    def write_banks(self, banks):
        for name, bank in banks.items():
            with open(self.path(name), "wb") as bank_file:
                bank_file.write(bank.file_bytes())
        return [self.path(name) for name in banks]

    def test_a_whole_scanner_goes_to_chirp_and_comes_back(self):
        banks = scanner()
        kelvaro("export", *self.write_banks(banks), "--output=" + self.path("scanner.csv"))
        radio = chirp_load(self.path("scanner.csv"))
        self.assertEqual(radio.errors, [])
        channels = {number: channel for bank in banks.values()
                    for number, channel in bank.channels.items()}
        memories = used(radio)
        self.assertEqual(sorted(memory.number for memory in memories), sorted(channels))
        for memory in memories:
            frequency, _, _, description, _ = channels[memory.number]
            self.assertEqual(memory.freq, hertz(frequency), memory)
            self.assertEqual(memory.name, description.rstrip(" "), memory)

        os.mkdir(self.path("back"))
        done = kelvaro("import", self.path("scanner.csv"), "--into=" + self.path("back"))
        self.assertEqual(done.stderr, b"")
        self.assertEqual(sorted(os.listdir(self.path("back"))), sorted(banks))
        for name, bank in banks.items():
            self.assertEqual(self.read(os.path.join("back", name)), bank.file_bytes(), name)

    def test_a_bank_through_a_radio_merges_back_with_its_texts(self):
        bank = Bank(3, "Police and fire", 12, 1)
        bank.channel(1, "154.135", "FM", "Downtown", "Dispatch", "Channel A")
        bank.channel(2, "151.1375", "NBF", "County", "Sheriff, north", "")
        bank.channel(7, "460.025", "AM", "", "Tactical", "Encrypted at times")
        [bank_path] = self.write_banks({"POLICE.#3": bank})
        kelvaro("export", bank_path, self.path("police.csv"))

        def retune(radio):
            memory = radio.get_memory(7)
            memory.freq = 460050000
            radio.set_memory(memory)

        in_radio = radio_round_trip(self.path("police.csv"), self.path("radio.csv"), retune)
        self.assertEqual(sorted((memory.number, memory.name) for memory in in_radio),
                         [(1, "DISPAT"), (2, "SHERIF"), (7, "TACTIC")])

        done = kelvaro("import", self.path("radio.csv"), bank_path, "--merge")
        self.assertEqual(done.stderr.decode(),
                         "kelvaro: %s: channel 7: frequency 460.0250 -> 460.0500\n" % bank_path)
        bank.channel(7, "460.05", "AM", "", "Tactical", "Encrypted at times")
        self.assertEqual(self.read("POLICE.#3"), bank.file_bytes())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    KELVARO = sys.argv.pop(1)
    unittest.main(verbosity=2)
