"""One run of a program under test against board-sim, and what it cost.

board-sim makes the pty and starts sending; the program is started at once on
that device (COM1_DEVICE) in a folder of its own, through bench-rusage, which
reports its CPU time, peak resident set and wall time. The program's console
goes to a pipe that this process reads to the end, so every console line is
really written and taken, the same way for every program: the pipe is
emptied every DRAIN_INTERVAL_SECONDS with reads as big as it holds. A console
that is woken for every line would charge each program a wake-up per line,
a cost of the reader, not of the program that writes.
"""

import dataclasses
import os
import pathlib
import shutil
import subprocess
import time

LOG_FILE_NAME = "log_fac.txt"
REPORT_FILE_NAME = "rusage.txt"
# board-sim hangs up before the program sees the line end, so it is gone by
# the time the program is; longer means it is stuck sending to no one.
BOARD_TIMEOUT_SECONDS = 10
DRAIN_INTERVAL_SECONDS = 0.002
PIPE_BYTES = 1 << 16


@dataclasses.dataclass
class Run:
    exit_status: int
    signal: int
    user_us: int
    sys_us: int
    maxrss_kib: int
    wall_us: int
    read_bytes: int
    console: bytes
    log: bytes

    @property
    def cpu_us(self):
        return self.user_us + self.sys_us


@dataclasses.dataclass
class Tools:
    board_sim: str
    rusage_run: str


def read_report(path):
    fields = dict(item.split("=") for item in path.read_text().split())
    return {name: int(value) for name, value in fields.items()}


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


def drain_console(pipe):
    """All the program writes to `pipe`, taken in batches until it closes."""
    fd = pipe.fileno()
    os.set_blocking(fd, False)
    chunks = []
    while True:
        try:
            chunk = os.read(fd, PIPE_BYTES)
        except BlockingIOError:
            time.sleep(DRAIN_INTERVAL_SECONDS)
            continue
        if not chunk:
            return b"".join(chunks)
        chunks.append(chunk)


def run_against_board(tools, board_args, command, folder):
    """Runs `command` in `folder` on a new board-sim line that sends `board_args`."""
    folder = fresh_folder(pathlib.Path(folder))
    report = folder / REPORT_FILE_NAME
    board = subprocess.Popen([tools.board_sim, *board_args], stdout=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, text=True)
    try:
        device = board.stdout.readline().strip()
        if not device:
            raise RuntimeError("board-sim gave no device")
        program = subprocess.Popen([tools.rusage_run, str(report), *command], cwd=folder,
                                   env=dict(os.environ, COM1_DEVICE=device),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        console = drain_console(program.stdout)
        program.wait()
        board.wait(timeout=BOARD_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        pass  # the program left readings unread: its log shows which
    finally:
        if board.poll() is None:
            # Killed: a stop signal does not end a board-sim blocked in sending a file.
            board.kill()
            board.wait()
    log_path = folder / LOG_FILE_NAME
    log = log_path.read_bytes() if log_path.exists() else b""
    return Run(**read_report(report), console=console, log=log)
