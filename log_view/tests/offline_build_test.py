"""log-view built as a distribution builds it: with the network cut (a network
namespace of its own, `unshare -n`), HOME and npm's cache in fresh folders,
its npm packages taken from a folder of tarballs that scripts/fetch-npm-deps
filled. The tarballs come from this build: the folder it was given
(LOG_VIEW_NPM_OFFLINE_DIR), or else scripts/fetch-npm-deps run offline on a
copy of this build's npm cache, which holds what npm fetched for it."""

import os
import shutil
import subprocess
import tarfile
import unittest

from log_view_kit import LogView, ScratchDir

SOURCE_DIR = os.environ["MONITOR_SOURCE_DIR"]
BUILD_NPM_CACHE = os.environ["MONITOR_NPM_CACHE"]
OFFLINE_DIR = os.environ.get("LOG_VIEW_NPM_OFFLINE_DIR", "")
CMAKE = os.environ["CMAKE_COMMAND"]
GENERATOR = os.environ["CMAKE_GENERATOR"]
CXX_COMPILER = os.environ["CMAKE_CXX_COMPILER"]
UPLOT = "uplot-1.6.32.tgz"
BUILD_TIMEOUT_S = 900


class OfflineBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = ScratchDir()
        cls.tarballs = os.path.join(cls.dir.path, "npm-offline")
        if OFFLINE_DIR:
            shutil.copytree(OFFLINE_DIR, cls.tarballs)
        else:
            cache = os.path.join(cls.dir.path, "fetch-cache")
            shutil.copytree(BUILD_NPM_CACHE, cache)
            fetch = cls.offline([os.path.join(SOURCE_DIR, "scripts", "fetch-npm-deps"), cls.tarballs],
                                npm_config_cache=cache, npm_config_offline="true")
            if fetch.returncode != 0:
                raise AssertionError(f"scripts/fetch-npm-deps from this build's npm cache: {fetch.stdout}")

    @classmethod
    def tearDownClass(cls):
        cls.dir.remove()

    @classmethod
    def offline(cls, command, **environment):
        """`command` with no network, HOME and npm's cache in fresh folders (never made unless
        something writes there); the output and the error together."""
        home = os.path.join(cls.dir.path, "home")
        os.makedirs(home, exist_ok=True)
        variables = {"HOME": home, "npm_config_cache": os.path.join(home, ".npm"), **environment}
        return subprocess.run(["unshare", "-n", "env", *(f"{k}={v}" for k, v in variables.items()), *command],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=BUILD_TIMEOUT_S)

    def build(self, name, tarballs, target):
        """The project configured afresh without its tests, then `target` built, all offline."""
        build_dir = os.path.join(self.dir.path, name)
        configure = self.offline([CMAKE, "-S", SOURCE_DIR, "-B", build_dir, "-G", GENERATOR,
                                  f"-DCMAKE_CXX_COMPILER={CXX_COMPILER}", "-DCMAKE_BUILD_TYPE=Debug",
                                  "-DMONITOR_BUILD_TESTS=OFF", f"-DLOG_VIEW_NPM_OFFLINE_DIR={tarballs}"])
        self.assertEqual(configure.returncode, 0, configure.stdout)
        return build_dir, self.offline([CMAKE, "--build", build_dir, "--config", "Debug", "--target", target,
                                        "--parallel", "4"])

    def test_log_view_builds_offline_and_serves_the_pinned_chart_library(self):
        build_dir, built = self.build("build", self.tarballs, "log-view")
        self.assertEqual(built.returncode, 0, built.stdout)
        self.assertEqual(os.listdir(os.path.join(self.dir.path, "home")), [], "the build wrote in HOME")
        self.assertTrue(os.path.isdir(os.path.join(build_dir, "npm-cache")), "npm's cache is not the build's")

        programs = [os.path.join(root, "log-view") for root, _, files in os.walk(build_dir) if "log-view" in files]
        self.assertEqual(len(programs), 1, programs)
        with tarfile.open(os.path.join(self.tarballs, UPLOT)) as package:
            pinned = package.extractfile("package/dist/uPlot.iife.min.js").read()
        view = LogView(os.path.join(self.dir.path, "log_fac.txt"), command=programs)
        try:
            status, _, served = view.request("/uPlot.iife.min.js")
        finally:
            view.stop()
        self.assertEqual(status, 200)
        self.assertEqual(served, pinned)

    def test_a_tarball_other_than_the_lock_pins_stops_the_build_and_is_named(self):
        def altered(path):
            with open(path, "ab") as tarball:
                tarball.write(b"\0")

        cases = [
            ("altered", altered, f"npm-offline/{UPLOT}: not the uplot 1.6.32 that"),
            ("missing", os.remove, f"npm-offline/{UPLOT}: missing: scripts/fetch-npm-deps fetches the tarballs"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                tarballs = os.path.join(self.dir.path, name, "npm-offline")
                shutil.copytree(self.tarballs, tarballs)
                change(os.path.join(tarballs, UPLOT))
                build_dir, built = self.build(os.path.join(name, "build"), tarballs, "log_view_web_packages")
                self.assertNotEqual(built.returncode, 0, built.stdout)
                self.assertIn(message, built.stdout)
                uplot = os.path.join(build_dir, "log_view", "web", "node_modules", "uplot")
                self.assertFalse(os.path.exists(os.path.join(uplot, "dist", "uPlot.iife.min.js")))


if __name__ == "__main__":
    unittest.main()
