package dravon.kelm.libvorla.editor;

import java.awt.Color;
import java.awt.Font;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/** A scripted session's pictures on one sheet, three a row, each with its caption. */
final class ContactSheet {
    private ContactSheet() {}

    static void write(List<ScriptedSession.Step> steps, File file) throws IOException {
        final int columns = 3, width = 420, captionHeight = 26;
        int rows = (steps.size() + columns - 1) / columns;
        List<BufferedImage> pictures = new ArrayList<>();
        int height = 0;
        for (ScriptedSession.Step s : steps) {
            BufferedImage p = ImageIO.read(s.picture());
            pictures.add(p);
            height = Math.max(height, p.getHeight() * width / p.getWidth());
        }
        BufferedImage sheet = new BufferedImage(columns * width, rows * (height + captionHeight), BufferedImage.TYPE_INT_RGB);
        Graphics2D g = sheet.createGraphics();
        g.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
        g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, sheet.getWidth(), sheet.getHeight());
        g.setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 14));
        for (int i = 0; i < steps.size(); ++i) {
            int x = (i % columns) * width, y = (i / columns) * (height + captionHeight);
            BufferedImage p = pictures.get(i);
            g.drawImage(p, x, y, width, p.getHeight() * width / p.getWidth(), null);
            g.setColor(Color.BLACK);
            g.drawString((i + 1) + ". " + steps.get(i).caption(), x + 8, y + height + 18);
        }
        g.dispose();
        ImageIO.write(sheet, "png", file);
    }
}
