"""The Debian packages: built by CPack into a scratch folder under a umask
that would hide everything. The program's declares the Debian 12 libraries
the program links to (libpurple not among them), recommends the helpers it
starts, installs the same layout as `cmake --install` under /usr with its
manual page; the chat-client plugin's (where libpurple is installed) puts the
plugin into libpurple's plugin folder and depends on libpurple. lintian (when
installed) finds nothing to say about either."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile


def field(info, name):
    for line in info.splitlines():
        line = line.strip()
        if line.startswith(name + ":"):
            return [part.strip().split(" ")[0] for part in line.split(":", 1)[1].split(",")]
    return []


def check_manual_page(deb, scratch):
    """The page installed is the program's: it names its settings file and
    the environment it reads. (lintian has man check its markup.)"""
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "--extract", deb, root], check=True)
    page = os.path.join(root, "usr/share/man/man1/tessavo.1.gz")
    text = subprocess.run(["man", "-l", page], check=True, capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200")).stdout
    for name in ("tessavo", "TessavoVarenth.ini", "HOME", "TMPDIR", "SKYPEDISPLAY", "TESSAVO_SERVICE_ADDRESS",
                 "TESSAVO_APERTIUM_MODES", "TESSAVO_DEBUG"):
        assert name in text, name + " not in the manual page"


def plugin_built(build):
    """Whether the build made the chat-client plugin (libpurple installed)."""
    return os.path.exists(os.path.join(build, "purple", "tessavo-varenth.so"))


def check_contents(deb):
    """Everything under /usr, with the modes Debian wants; the listing."""
    contents = subprocess.run(["dpkg-deb", "--contents", deb], check=True, capture_output=True, text=True).stdout
    for line in contents.splitlines():
        mode, path = line.split()[0], line.split()[5]
        assert path == "./" or path.startswith("./usr/"), "outside /usr: " + path
        assert mode in ("drwxr-xr-x", "-rw-r--r--", "-rwxr-xr-x", "lrwxrwxrwx"), line
    return contents


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        # What goes into the package is readable by everyone whatever the
        # umask of whoever packs it.
        os.umask(0o077)
        subprocess.run(["cpack", "-G", "DEB", "--config", f"{build}/CPackConfig.cmake", "-B", out], check=True,
                       stdout=subprocess.DEVNULL)
        debs = sorted(glob.glob(f"{out}/*.deb"))
        program = [deb for deb in debs if os.path.basename(deb).startswith("tessavo-varenth_")]
        plugin = [deb for deb in debs if os.path.basename(deb).startswith("tessavo-varenth-purple_")]
        assert len(program) == 1 and len(plugin) == (1 if plugin_built(build) else 0), debs
        info = subprocess.run(["dpkg-deb", "--info", program[0]], check=True, capture_output=True, text=True).stdout
        depends = field(info, "Depends")
        for needed in ("libwxgtk3.2-1", "libx11-6", "libc6", "libstdc++6"):
            assert needed in depends, (needed, depends)
        assert not any(name.startswith("libpurple") for name in depends), depends
        assert sorted(field(info, "Recommends")) == ["apertium-eng-spa", "espeak-ng", "mplayer"], info
        contents = check_contents(program[0])
        for expected in ("./usr/bin/tessavo -> ../lib/tessavo-varenth/tessavo",
                         "./usr/lib/tessavo-varenth/tessavo\n", "./usr/lib/tessavo-varenth/google.dat\n",
                         "./usr/lib/tessavo-varenth/ZedurIruzazadu.ico\n",
                         "./usr/share/applications/tessavo-varenth.desktop\n",
                         "./usr/share/icons/hicolor/48x48/apps/tessavo-varenth.png\n",
                         "./usr/share/man/man1/tessavo.1.gz\n"):
            assert expected in contents, expected.strip() + " not in the package"
        check_manual_page(program[0], out)
        if plugin:
            info = subprocess.run(["dpkg-deb", "--info", plugin[0]], check=True, capture_output=True,
                                  text=True).stdout
            assert "libpurple0" in field(info, "Depends"), info
            folder = subprocess.run(["pkg-config", "--variable=plugindir", "purple"], check=True,
                                    capture_output=True, text=True).stdout.strip()
            contents = check_contents(plugin[0])
            assert f".{folder}/tessavo-varenth.so\n" in contents, contents
            assert "./usr/share/doc/tessavo-varenth-purple/copyright\n" in contents, contents
        if shutil.which("lintian"):
            checked = subprocess.run(["lintian", "--fail-on", "error,warning", *debs], capture_output=True,
                                     text=True)
            assert checked.returncode == 0 and not checked.stdout.strip(), checked.stdout + checked.stderr
        else:
            print("package: lintian is not installed, not run")
        print("package: passed")


if __name__ == "__main__":
    main()
