"""One Pillow operation on a BMP file, for bench/transforms/run.sh:
python3 pil_op.py OPERATION IN OUT"""
import sys

from PIL import Image, ImageFilter, ImageOps

op, src, dst = sys.argv[1:4]
im = Image.open(src)
im.load()
if op == "rot90":
    im = im.transpose(Image.Transpose.ROTATE_270)  # Pillow turns anticlockwise
elif op == "rot180":
    im = im.transpose(Image.Transpose.ROTATE_180)
elif op == "rot270":
    im = im.transpose(Image.Transpose.ROTATE_90)
elif op == "rot30":
    im = im.rotate(-30, resample=Image.Resampling.NEAREST, expand=True, fillcolor="white")
elif op == "flip-h":
    im = im.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
elif op == "flip-v":
    im = im.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
elif op == "crop":
    im = im.crop((100, 100, im.width - 100, im.height - 100))
elif op == "negative":
    if im.mode == "P":  # 1-bit BMP files open as two-colour palette images
        im.putpalette([255 - v for v in im.getpalette()])
    else:
        im = ImageOps.invert(im)
elif op == "gamma":
    table = [round(255 * (i / 255) ** 0.5) for i in range(256)]
    im = im.point(table * len(im.getbands()))
elif op == "gray":
    im = im.convert("L")
elif op == "sharpen":
    im = im.filter(ImageFilter.Kernel((3, 3), (-1, -2, -1, -2, 37, -2, -1, -2, -1), 25))
elif op == "smooth":
    im = im.filter(ImageFilter.Kernel((3, 3), (1, 2, 1, 2, 35, 2, 1, 2, 1), 47))
elif op == "edge":
    im = im.filter(ImageFilter.Kernel((3, 3), (1, 1, 1, 1, -8, 1, 1, 1, 1), 1))
elif op == "emboss":
    im = im.filter(ImageFilter.Kernel((3, 3), (-1, -1, 0, -1, 1, 1, 0, 1, 1), 1))
else:
    sys.exit("unknown operation " + op)
im.save(dst, "BMP")
