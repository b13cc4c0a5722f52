"""Contrast of two colours as WCAG 2 measures it, for the content generator and the report:
colours are (r, g, b) in 0..1, sRGB."""


def luminance(rgb):
    """Relative luminance, 0 (black) to 1 (white)."""
    def lin(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """Contrast ratio, 1 to 21."""
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
