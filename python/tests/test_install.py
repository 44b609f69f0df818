"""pip install ./python, offline with Debian's setuptools: the package, the kestrevane-py
command and the pytest plugin's entry point."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from conftest import HANG_GUARD

PYTHON_DIR = Path(__file__).resolve().parents[1]


def test_pip_installs_the_package_its_command_and_its_plugin(tmp_path, bin_dir):
    # pip builds in the tree it is given: a copy keeps the source tree clean.
    source = tmp_path / "source"
    shutil.copytree(PYTHON_DIR, source, ignore=shutil.ignore_patterns("tests", "__pycache__"))
    prefix = tmp_path / "prefix"
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index",
                    "--prefix", str(prefix), str(source)], check=True, capture_output=True, timeout=HANG_GUARD * 3)
    site = next(prefix.glob("**/site-packages"), None) or next(prefix.glob("**/dist-packages"))
    command = next(prefix.glob("**/bin/kestrevane-py"))
    environment = {**os.environ, "PYTHONPATH": str(site)}
    run = subprocess.run([str(command), "--version"], capture_output=True, text=True, env=environment,
                         cwd=tmp_path, timeout=HANG_GUARD)
    assert (run.returncode, run.stdout.split()) == (0, ["kestrevane-py", __import__("kestrevane").__version__])
    plugins = subprocess.run([sys.executable, "-c", "from importlib.metadata import entry_points; "
                              "print([e.value for e in entry_points(group='pytest11') if e.name == 'kestrevane'])"],
                             capture_output=True, text=True, env=environment, cwd=tmp_path, timeout=HANG_GUARD)
    assert plugins.stdout.strip() == "['kestrevane.pytest_plugin']"
    # Installed, it finds the engines on the PATH, and the image where make install puts it.
    tools = tmp_path / "tools"
    (tools / "bin").mkdir(parents=True)
    (tools / "share" / "kestrevane").mkdir(parents=True)
    for engine in ("kestrevane-sim", "kestrevane-emu"):
        (tools / "bin" / engine).symlink_to(bin_dir / engine)
    (tools / "share" / "kestrevane" / "Kestrevane_I2cLcd.elf").symlink_to(bin_dir / "Kestrevane_I2cLcd.elf")
    environment = {**environment, "PATH": f"{tools / 'bin'}{os.pathsep}{os.environ['PATH']}"}
    environment.pop("KESTREVANE_BIN", None)
    for start in ("sim", "emu"):
        run = subprocess.run([sys.executable, "-c", "from kestrevane import Board\n"
                              f"with Board.{start}(timeout={HANG_GUARD}) as board: print(board.call('/Base'))"],
                             capture_output=True, text=True, env=environment, cwd=tmp_path, timeout=HANG_GUARD)
        assert (run.returncode, run.stdout) == (0, "clear objects\n"), run.stderr
    # And pytest finds its plugin by the entry point: no -p needed.
    (tmp_path / "test_user.py").write_text("def test_a_board(board):\n    assert board.objects() == []\n")
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "test_user.py"],
                         capture_output=True, text=True, env=environment, cwd=tmp_path, timeout=HANG_GUARD)
    assert run.returncode == 0 and "1 passed" in run.stdout, run.stdout + run.stderr
