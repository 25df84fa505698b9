"""The Debian package: built by CPack into a scratch folder, it declares the
Debian 12 libraries the program links to, recommends the helpers it starts,
and installs the same layout as `cmake --install` under /usr."""
import glob
import subprocess
import sys
import tempfile


def field(info, name):
    for line in info.splitlines():
        line = line.strip()
        if line.startswith(name + ":"):
            return [part.strip().split(" ")[0] for part in line.split(":", 1)[1].split(",")]
    return []


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["cpack", "-G", "DEB", "--config", f"{build}/CPackConfig.cmake", "-B", out], check=True,
                       stdout=subprocess.DEVNULL)
        debs = glob.glob(f"{out}/*.deb")
        assert len(debs) == 1, debs
        info = subprocess.run(["dpkg-deb", "--info", debs[0]], check=True, capture_output=True, text=True).stdout
        depends = field(info, "Depends")
        for needed in ("libwxgtk3.2-1", "libx11-6", "libc6", "libstdc++6"):
            assert needed in depends, (needed, depends)
        assert sorted(field(info, "Recommends")) == ["apertium-eng-spa", "espeak-ng", "mplayer"], info
        contents = subprocess.run(["dpkg-deb", "--contents", debs[0]], check=True, capture_output=True,
                                  text=True).stdout
        for line in contents.splitlines():
            path = line.split()[5]
            assert path == "./" or path.startswith("./usr/"), "outside /usr: " + path
        for expected in ("./usr/bin/tessavo -> ../lib/tessavo-varenth/tessavo",
                         "./usr/lib/tessavo-varenth/tessavo\n", "./usr/lib/tessavo-varenth/google.dat\n",
                         "./usr/lib/tessavo-varenth/ZedurIruzazadu.ico\n",
                         "./usr/share/applications/tessavo-varenth.desktop\n",
                         "./usr/share/icons/hicolor/48x48/apps/tessavo-varenth.png\n"):
            assert expected in contents, expected.strip() + " not in the package"
        print("package: passed")


if __name__ == "__main__":
    main()
