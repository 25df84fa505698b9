#!/usr/bin/env python3
"""Installing the plugin from a build folder (the "purple" component):

    install_test.py BUILD

With libpurple's own prefix, staged under DESTDIR, the plugin lands in the
staged copy of libpurple's plugin folder and the install names that file.
With another prefix it stays under that prefix, and the install names the
file and says how Pidgin and Finch find it (they search only libpurple's
folder and ~/.purple/plugins).
"""
import os
import subprocess
import sys
import tempfile


def variable(name):
    return subprocess.run(["pkg-config", "--variable=" + name, "purple"], check=True, capture_output=True,
                          text=True).stdout.strip()


def install(build, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix, "--component", "purple"], check=True,
                          capture_output=True, text=True, env=env)
    return done.stdout


def main():
    build = sys.argv[1]
    plugindir, purple_prefix = variable("plugindir"), variable("prefix")
    relative = os.path.relpath(plugindir, purple_prefix)
    with tempfile.TemporaryDirectory() as stage, tempfile.TemporaryDirectory() as prefix:
        output = install(build, purple_prefix, stage)
        plugin = stage + os.path.join(plugindir, "tessavo-varenth.so")
        assert os.path.isfile(plugin), output
        assert "-- Pidgin/Finch plugin: %s\n" % plugin in output, output
        assert "~/.purple/plugins" not in output, output
        print("libpurple's prefix, staged: passed")

        output = install(build, prefix)
        plugin = os.path.join(prefix, relative, "tessavo-varenth.so")
        assert os.path.isfile(plugin), output
        assert "-- Pidgin/Finch plugin: %s\n" % plugin in output, output
        assert "load plugins only from %s and ~/.purple/plugins" % plugindir in output, output
        assert "install with --prefix %s, or copy the plugin into ~/.purple/plugins" % purple_prefix in output, output
        print("another prefix: passed")


if __name__ == "__main__":
    main()
