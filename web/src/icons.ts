// The outline icons the page draws, all from one set.
export {
  BookOpen,
  Calendar,
  CalendarDays,
  DatabaseBackup,
  Download,
  Eye,
  EyeOff,
  FileText,
  FileUp,
  Flame,
  LayoutDashboard,
  Lock,
  Pencil,
  Plus,
  RotateCcw,
  Search,
  Settings,
  Trash2,
  X,
} from 'lucide-preact';
export type { LucideIcon } from 'lucide-preact';
