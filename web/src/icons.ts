// The outline icons the page draws, all from one set.
export {
  BookOpen,
  Calendar,
  Download,
  Eye,
  EyeOff,
  FileText,
  Flame,
  LayoutDashboard,
  Lock,
  Pencil,
  Plus,
  Search,
  Settings,
  Trash2,
  X,
} from 'lucide-preact';
export type { LucideIcon } from 'lucide-preact';
